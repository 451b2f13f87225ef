/*
 * Checks capsule, mesh and terrain colliders by their effect: the height at which a body comes to
 * rest, or the point and normal a ray reports. Colliders with unusable data, and a mesh on a
 * dynamic body, must stay out of the world and leave a message in the log.
 */
#include "PhysicsFixture.h"
#include "platform/core/Log.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/TerrainCollider.h"

using namespace zel;
using namespace zeltest;

namespace {

class ShapeTest : public PhysicsTest {};

TEST_F(ShapeTest, CapsuleLiesAlongItsDirection) {
  Floor();
  struct Case {
    int direction;
    float restingHeight;  // of the centre, for radius 0.25 and height 2
  };
  // Directions 0, 1 and 2 are the x, y and z axes. Lying down, the centre rests at the radius,
  // 0.25; standing, at half the height, 1.0, which shows that the height includes the round ends.
  const Case cases[] = {{0, 0.25f}, {1, 1.0f}, {2, 0.25f}};
  float x = 0;
  for (const Case& c : cases) {
    RigidBody* rb = Body("Capsule", {x, 3, 0}, 1.0f);
    // Earlier capsules stay in the scene; one lying along x reaches only 1 m from its centre, so 5
    // m keeps them apart.
    x += 5;
    auto* cap = rb->node()->AddComponent<CapsuleCollider>();
    cap->radius = 0.25f;
    cap->height = 2.0f;
    cap->direction = c.direction;
    rb->maxAngularVelocity = 0.0f;  // keep a standing capsule from toppling
    Steps(120);
    EXPECT_NEAR(rb->node()->Position().y, c.restingHeight, 0.02f) << c.direction;
  }
}

TEST_F(ShapeTest, MeshColliderIsARamp) {
  Node* ramp = engine.CreateNode("Ramp");
  auto* mesh = ramp->AddComponent<MeshCollider>();
  // One quad rising 1 m over 2 m along +z, 4 m wide.
  mesh->vertices = {{-2, 0, 0}, {2, 0, 0}, {2, 1, 2}, {-2, 1, 2}};
  // The winding decides which way the faces point: for 0, 2, 1 the edges (4, 1, 2) x (4, 0, 0)
  // give (0, 8, -4), up and back along (0, 2, -1).
  mesh->indices = {0, 2, 1, 0, 3, 2};
  RaycastHit hit;
  ASSERT_TRUE(world->Raycast({0, 5, 1}, {0, -1, 0}, hit, 10));
  // z = 1 is halfway along the 2 m run, hence half of the 1 m rise.
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
  EXPECT_EQ(hit.collider, mesh);
  EXPECT_NEAR(glm::dot(hit.normal, glm::normalize(Vec3(0, 2, -1))), 1.0f, 1e-3f);
}

TEST_F(ShapeTest, BadMeshIsLeftOutWithAWarning) {
  LogCapture log;
  Node* n = engine.CreateNode("Broken");
  auto* mesh = n->AddComponent<MeshCollider>();
  mesh->vertices = {{0, 0, 0}, {1, 0, 0}};
  // Index 7 points past the two vertices.
  mesh->indices = {0, 1, 7};
  Steps(1);
  EXPECT_FALSE(mesh->InWorld());
  EXPECT_TRUE(log.Contains("MeshCollider"));
  EXPECT_FALSE(world->Raycast({0.2f, 5, 0.1f}, {0, -1, 0}, 10));
}

TEST_F(ShapeTest, StaticShapesOnADynamicBodyAreLeftOut) {
  LogCapture log;
  RigidBody* rb = Body("Body", {0, 5, 0}, 1.0f);
  auto* mesh = rb->node()->AddComponent<MeshCollider>();
  // A valid triangle, so that the dynamic body is the only reason to leave it out.
  mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  mesh->indices = {0, 1, 2};
  Steps(1);
  EXPECT_FALSE(mesh->InWorld());
  EXPECT_EQ(log.Count("Colisor estático"), 1);
}

TEST_F(ShapeTest, TerrainHeightsStandWhereTheSamplesSay) {
  Node* n = engine.CreateNode("Terrain");
  n->SetPosition({10, 0, 20});
  // Samples run along x first, spaced size / (count - 1): 4 / 2 = 2 m in x and 2 / 1 = 2 m in z.
  // Local (2, 2) is therefore heights[1 * 3 + 1] = 3.
  auto* t = n->AddComponent<TerrainCollider>();
  t->width = 3;
  t->depth = 2;
  t->size = {4, 0, 2};
  // Row z = 0: 0, 1, 0; row z = 2: 2, 3, 2.
  t->heights = {0, 1, 0, 2, 3, 2};
  struct Case {
    Vec2 xz;  // local
    float height;
  };
  // The cell's middle is 1.5 whichever diagonal splits it: (1 + 2) / 2 or (0 + 3) / 2.
  const Case cases[] = {{{0, 0}, 0}, {{2, 0}, 1}, {{2, 2}, 3}, {{0, 2}, 2}, {{1, 1}, 1.5f}};
  for (const Case& c : cases) {
    RaycastHit hit;
    // Stay a hair inside the field's edges.
    Vec3 at(10 + std::clamp(c.xz.x, 0.01f, 3.99f), 10, 20 + std::clamp(c.xz.y, 0.01f, 1.99f));
    ASSERT_TRUE(world->Raycast(at, {0, -1, 0}, hit, 20)) << c.xz.x << "," << c.xz.y;
    // The tolerance has to cover the clamping: at (0.01, 0.01) the ground is already 0.005 + 0.01
    // = 0.015 high.
    EXPECT_NEAR(hit.point.y, c.height, 0.03f) << c.xz.x << "," << c.xz.y;
  }
  LogCapture log;
  Node* bad = engine.CreateNode("BadTerrain");
  auto* bt = bad->AddComponent<TerrainCollider>();
  bt->width = 3;
  bt->depth = 3;
  // A 3 x 3 field needs nine heights, not three.
  bt->heights = {0, 0, 0};
  Steps(1);
  EXPECT_FALSE(bt->InWorld());
  EXPECT_TRUE(log.Contains("TerrainCollider"));
}

}  // namespace
