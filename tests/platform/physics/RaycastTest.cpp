#include "PhysicsFixture.h"

using namespace zel;
using namespace zeltest;

namespace {

class RaycastTest : public PhysicsTest {
 protected:
  void SetUp() override {
    Floor(/*layer*/ 0);
    // A static wall on layer 4 at z = 5 (front face at z = 4.5) and a body on layer 7 at z = 10.
    Node* wall = engine.CreateNode("Wall");
    wall->layer = 4;
    wall->SetPosition({0, 1, 5});
    wall->AddComponent<BoxCollider>()->size = {10, 2, 1};
    ball = Sphere("Ball", {0, 1, 10}, 1.0f, 0.5f);
    ball->node()->layer = 7;
    ball->isKinematic = true;
    Node* zone = engine.CreateNode("Zone");
    zone->SetPosition({0, 1, 2});
    zone->layer = 0;
    trigger = zone->AddComponent<BoxCollider>();
    trigger->isTrigger = true;
  }
  RigidBody* ball = nullptr;
  BoxCollider* trigger = nullptr;
};

TEST_F(RaycastTest, MasksLengthsAndTriggers) {
  struct Case {
    const char* what;
    uint32_t mask;
    float length;
    bool triggers;
    float expectedDistance;  // < 0: no hit
  };
  const Case cases[] = {
      {"everything: the trigger is skipped, the wall is first", ~0u, 100, false, 4.5f},
      {"triggers asked for: the zone's face at z = 1.5", ~0u, 100, true, 1.5f},
      {"wall's layer masked out: the ball", ~(1u << 4), 100, false, 9.5f},
      {"too short for the wall", ~0u, 4.4f, false, -1},
      {"just long enough", ~0u, 4.6f, false, 4.5f},
      {"only the floor's layer: nothing ahead", 1u << 0, 100, false, -1},
      {"no layers", 0u, 100, true, -1},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    bool got = world->Raycast({0, 1, 0}, {0, 0, 2}, hit, c.length, c.mask, c.triggers);
    ASSERT_EQ(got, c.expectedDistance >= 0) << c.what;
    if (!got) continue;
    EXPECT_NEAR(hit.distance, c.expectedDistance, 1e-3f) << c.what;
    EXPECT_NEAR(hit.point.z, c.expectedDistance, 1e-3f) << c.what;
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f) << c.what;
  }
}

TEST_F(RaycastTest, HitNamesColliderAndBody) {
  RaycastHit hit;
  ASSERT_TRUE(world->Raycast({0, 1, 0}, {0, 0, 1}, hit, 100, 1u << 7));
  EXPECT_EQ(hit.body, ball);
  EXPECT_EQ(hit.collider, ball->node()->GetComponent<SphereCollider>());
  ASSERT_TRUE(world->Raycast({0, 5, 0}, {0, -1, 0}, hit, 100));
  EXPECT_EQ(hit.body, nullptr);
  EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
}

TEST_F(RaycastTest, RaycastAllSortsByDistance) {
  std::vector<RaycastHit> hits;
  int n = world->RaycastAll({0, 1, -1}, {0, 0, 1}, hits, 100, ~0u, true);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(hits[0].collider, trigger);
  EXPECT_NEAR(hits[1].distance, 5.5f, 1e-3f);
  EXPECT_EQ(hits[2].body, ball);
}

TEST_F(RaycastTest, BadRaysHitNothing) {
  RaycastHit hit;
  EXPECT_FALSE(world->Raycast({0, 1, 0}, {0, 0, 0}, hit, 100)) << "no direction";
  EXPECT_FALSE(world->Raycast({0, 1, 0}, {0, 0, 1}, hit, 0)) << "no length";
  EXPECT_FALSE(world->Raycast({0, 1, 0}, {0, 0, 1}, hit, -5)) << "negative length";
}

TEST_F(RaycastTest, SeesABodyWhereItsNodeWasTeleported) {
  ball->node()->SetPosition({0, 1, 20});
  world->SyncTransforms();
  RaycastHit hit;
  ASSERT_TRUE(world->Raycast({0, 1, 0}, {0, 0, 1}, hit, 100, 1u << 7));
  EXPECT_NEAR(hit.distance, 19.5f, 1e-3f);
}

}  // namespace

namespace {

class BigGroundRayTest : public PhysicsTest {};

// A flat map's ground is often one huge slab; short rays down onto it must land on its top face.
TEST_F(BigGroundRayTest, ShortRaysLandExactlyOnLargeBoxes) {
  struct Case { float side; float thickness; Vec3 origin; float length; } cases[] = {
      {10.0f, 1.0f, {0, 0.5f, 0}, 2.0f},
      {1000.0f, 2.0f, {3, 1.0f, -7}, 2.0f},
      {6000.0f, 2.0f, {0, 0.5f, 0}, 1.0f},
      {6000.0f, 2.0f, {420, 0.8f, 380}, 2.0f},  // far from the centre of the slab
  };
  for (auto& c : cases) {
    Node* ground = engine.CreateNode("Ground");
    ground->SetPosition({0, -c.thickness / 2, 0});  // top face at y = 0
    ground->AddComponent<BoxCollider>()->size = {c.side, c.thickness, c.side};
    RaycastHit hit;
    bool any = engine.GetSystem<PhysicsWorld>().Raycast(c.origin, {0, -1, 0}, hit, c.length);
    ASSERT_TRUE(any) << c.side;
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f) << c.side;
    EXPECT_NEAR(hit.distance, c.origin.y, 1e-3f) << c.side;
    engine.DestroyImmediate(ground);
  }
}

}  // namespace
