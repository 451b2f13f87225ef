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

// The bikes' ground probes are short rays straight down from wherever a wheel is: every one of a
// grid of them must land on the flat map's ground slab (a collider with its centre shifted down).
TEST_F(BigGroundRayTest, EveryShortRayOfAGridLandsOnAShiftedSlab) {
  Node* ground = engine.CreateNode("Ground");
  auto* box = ground->AddComponent<BoxCollider>();
  box->size = {6000, 1, 6000};
  box->center = {0, -0.5f, 0};
  auto& world = engine.GetSystem<PhysicsWorld>();
  int misses = 0, wrong = 0, rays = 0;
  std::string first;
  for (float x = -40.0f; x <= 40.0f; x += 1.37f)
    for (float z = -40.0f; z <= 40.0f; z += 1.91f)
      for (float y : {0.3f, 0.77f, 1.4f, 2.0f}) {
        ++rays;
        RaycastHit hit;
        if (!world.Raycast({x, y, z}, {0, -1, 0}, hit, y + 1.0f)) {
          if (misses++ == 0) first = std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(z);
        } else if (std::abs(hit.point.y) > 1e-3f || std::abs(hit.distance - y) > 1e-3f) {
          ++wrong;
        }
      }
  EXPECT_EQ(misses, 0) << "of " << rays << " rays; the first from (" << first << ")";
  EXPECT_EQ(wrong, 0) << "of " << rays << " rays";
}

// A body of several colliders: the ray names the one it hits and the face's world normal, on a
// turned body too.
TEST_F(BigGroundRayTest, RaysOnABodyOfTwoBoxesAndASphereNameTheColliderHit) {
  RigidBody* body = Body("Frame", {0, 2, 0}, 10.0f);
  body->isKinematic = true;
  body->node()->SetRotation(AngleAxis(90.0f, {0, 1, 0}));  // local +x points to world -z
  Node* front = engine.CreateNode("Front", body->node());
  front->SetLocalPosition({2, 0, 0});
  auto* frontBox = front->AddComponent<BoxCollider>();
  frontBox->size = {1, 1, 1};
  Node* back = engine.CreateNode("Back", body->node());
  back->SetLocalPosition({-2, 0, 0});
  auto* backBox = back->AddComponent<BoxCollider>();
  backBox->size = {1, 1, 1};
  auto* ball = body->node()->AddComponent<SphereCollider>();
  ball->radius = 0.5f;
  struct Case {
    Vec3 origin, dir;
    const Collider* collider;
    float distance;
    Vec3 normal;
  };
  const Case cases[] = {
      {{0, 2, -10}, {0, 0, 1}, frontBox, 7.5f, {0, 0, -1}},  // local +x is world -z
      {{0, 2, 10}, {0, 0, -1}, backBox, 7.5f, {0, 0, 1}},
      {{0, 10, -2}, {0, -1, 0}, frontBox, 7.5f, {0, 1, 0}},
      {{0, 10, 0}, {0, -1, 0}, ball, 7.5f, {0, 1, 0}},
  };
  auto& world = engine.GetSystem<PhysicsWorld>();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.origin.x << " " << c.origin.y << " " << c.origin.z);
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast(c.origin, c.dir, hit, 20.0f));
    EXPECT_EQ(hit.collider, c.collider);
    EXPECT_EQ(hit.body, body);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(glm::distance(hit.normal, c.normal), 0.0f, 1e-3f);
  }
  std::vector<RaycastHit> all;
  EXPECT_EQ(world.RaycastAll({0, 2, -10}, {0, 0, 1}, all, 20.0f), 3) << "front box, ball, back box";
  // Starting inside a box, the ray leaves it without a hit and goes on to the next collider.
  RaycastHit hit;
  ASSERT_TRUE(world.Raycast({0, 2, -2}, {0, 0, 1}, hit, 20.0f));
  EXPECT_EQ(hit.collider, ball);
}

}  // namespace
