/*
 * Drops, rolls and switches bodies to check which colliders touch and what is reported when they
 * do. Each test builds a small scene, hangs ContactRecorders on the nodes of interest, runs fixed
 * steps and then reads the recorded reports beside the final positions. Rest heights show what
 * stopped a body, and falling below a surface shows that nothing did. Step counts leave time to
 * fall and settle, so changing a start height means working them out again.
 */
#include <cmath>

#include "PhysicsFixture.h"
#include "platform/physics/CapsuleCollider.h"

using namespace zel;
using namespace zeltest;

namespace {

class ContactTest : public PhysicsTest {};

TEST_F(ContactTest, LandingReportsTheMomentumItLoses) {
  Node* floor = Floor();
  auto* floorRec = floor->AddComponent<ContactRecorder>();
  // A 10 kg box whose underside is 1 m above the floor.
  RigidBody* rb = Box("Box", {0, 1.5f, 0}, 10.0f, {1, 1, 1});
  auto* rec = rb->node()->AddComponent<ContactRecorder>();
  Steps(120);
  // This is an ASSERT because the next line reads the first element.
  ASSERT_EQ(rec->contacts.size(), 1u) << "one report when the contact begins, none while it lasts";
  const auto& c = rec->contacts[0];
  EXPECT_EQ(c.other, floor->GetComponent<BoxCollider>());
  EXPECT_EQ(c.self, rb->node()->GetComponent<BoxCollider>());
  EXPECT_EQ(c.otherBody, nullptr);
  EXPECT_GE(c.points, 1u);
  // m sqrt(2 g h) = 44.3 N s, less what the remaining fall within the landing step adds.
  float momentum = 10.0f * std::sqrt(2 * 9.81f * 1.0f);
  // The band is about 6.6 N s either way, so roughly 37.6 to 50.9 passes.
  EXPECT_NEAR(c.magnitude, momentum, 0.15f * momentum);
  EXPECT_GT(c.impulse.y, 0.0f) << "the floor pushes the box up";
  EXPECT_NEAR(c.magnitude, glm::length(c.impulse), 1e-4f);
  // The box lands at about 4.4 m/s downward and the floor is still, so other minus this is 0 -
  // (-4.4), upward.
  EXPECT_GT(c.relativeVelocity.y, 3.5f) << "other minus this: the floor closes in from below";
  ASSERT_EQ(floorRec->contacts.size(), 1u) << "the static side is told as well";
  EXPECT_NEAR(floorRec->contacts[0].impulse.y, -c.impulse.y, 1e-4f);
  EXPECT_EQ(floorRec->contacts[0].otherBody, rb);
}

TEST_F(ContactTest, ReportsReachTheBodyNodeAndTheColliderNode) {
  Floor();
  RigidBody* rb = Body("Frame", {0, 1.0f, 0}, 5.0f);
  auto* bodyRec = rb->node()->AddComponent<ContactRecorder>();
  Node* part = engine.CreateNode("Part", rb->node());
  part->SetLocalPosition({0, -0.5f, 0});
  // The frame's node has no collider of its own, so its recorder can only hear of the landing
  // through the body this sphere belongs to.
  part->AddComponent<SphereCollider>()->radius = 0.25f;
  auto* partRec = part->AddComponent<ContactRecorder>();
  Steps(60);
  EXPECT_EQ(bodyRec->contacts.size(), 1u);
  EXPECT_EQ(partRec->contacts.size(), 1u);
}

TEST_F(ContactTest, ContactBeginsAgainAfterSeparating) {
  Floor();
  RigidBody* rb = Sphere("Ball", {0, 0.5f, 0}, 1.0f, 0.5f);
  auto* rec = rb->node()->AddComponent<ContactRecorder>();
  Steps(10);
  ASSERT_EQ(rec->contacts.size(), 1u);
  rb->SetVelocity({0, 5, 0});
  // Thrown up at 5 m/s, the ball is back after 2 * 5 / 9.81, about 1 s or 51 steps. The rest of
  // the 3 s would show up any further report from the second landing.
  Steps(150);
  EXPECT_EQ(rec->contacts.size(), 2u);
}

TEST_F(ContactTest, IgnoredPairsPassThroughOthersStillCollide) {
  Floor();
  RigidBody* frame = Box("Frame", {0, 0.5f, 0}, 100.0f, {2, 1, 2});
  auto* capsule = frame->node()->AddComponent<CapsuleCollider>();
  capsule->radius = 0.3f;
  capsule->height = 3.0f;
  capsule->direction = 2;
  // The centre is local: 1.5 above a frame at 0.5 puts the capsule at height 2, right where the
  // ball starts.
  capsule->center = {0, 1.5f, 0};
  RigidBody* ball = Sphere("Ball", {0, 2.0f, 0}, 1.0f, 0.2f);
  auto* ballCol = ball->node()->GetComponent<SphereCollider>();
  world->IgnoreCollision(capsule, ballCol);
  // The pair is asked for in the opposite order to the one it was set in, since the exclusion has
  // no direction.
  EXPECT_TRUE(world->IsCollisionIgnored(ballCol, capsule));
  Steps(60);
  // Through the capsule, onto the frame's box (top at 1 m).
  EXPECT_NEAR(ball->node()->Position().y, 1.2f, 0.03f);
  // The exclusion survives switching the capsule off and on again.
  capsule->SetEnabled(false);
  // A step runs between the two switches so that the world goes through one with the capsule off.
  Steps(1);
  capsule->SetEnabled(true);
  ball->node()->SetPosition({0, 2.0f, 0});
  Steps(60);
  EXPECT_NEAR(ball->node()->Position().y, 1.2f, 0.03f);
  world->IgnoreCollision(capsule, ballCol, false);
  EXPECT_FALSE(world->IsCollisionIgnored(capsule, ballCol));
}

TEST_F(ContactTest, LayerMatrixDecidesWhatTouches) {
  Floor(/*layer*/ 3);
  RigidBody* ghost = Sphere("Ghost", {0, 1, 0}, 1.0f, 0.5f);
  ghost->node()->layer = 5;
  RigidBody* ball = Sphere("Ball", {3, 1, 0}, 1.0f, 0.5f);
  ball->node()->layer = 6;
  world->SetLayerCollision(3, 5, false);
  // Set as (3, 5) and read as (5, 3): the matrix must be symmetric.
  EXPECT_FALSE(world->GetLayerCollision(5, 3));
  EXPECT_TRUE(world->GetLayerCollision(3, 6));
  Steps(60);
  // In 60 steps of 0.02 s a free fall covers about 7 m, so a ghost the floor does not stop ends
  // far below -1.
  EXPECT_LT(ghost->node()->Position().y, -1.0f);
  EXPECT_NEAR(ball->node()->Position().y, 0.5f, 0.02f);
}

TEST_F(ContactTest, SwitchedOffColliderLeavesTheWorld) {
  Node* floor = Floor();
  RigidBody* rb = Sphere("Ball", {0, 2, 0}, 1.0f, 0.5f);
  Steps(60);
  ASSERT_NEAR(rb->node()->Position().y, 0.5f, 0.02f);
  floor->GetComponent<BoxCollider>()->SetEnabled(false);
  Steps(30);
  EXPECT_LT(rb->node()->Position().y, -0.5f);
  // The ray goes down at x = 5, well clear of the ball, so only the floor could be hit.
  EXPECT_FALSE(world->Raycast({5, 10, 0}, {0, -1, 0}, 20.0f));
}

TEST_F(ContactTest, TriggerReportsEntryOnBothSidesWithoutStopping) {
  Node* zone = engine.CreateNode("Zone");
  zone->SetPosition({0, 5, 0});
  auto* box = zone->AddComponent<BoxCollider>();
  box->size = {4, 1, 4};
  box->isTrigger = true;
  auto* zoneRec = zone->AddComponent<ContactRecorder>();
  RigidBody* rb = Sphere("Ball", {0, 8, 0}, 1.0f, 0.3f);
  auto* rec = rb->node()->AddComponent<ContactRecorder>();
  Steps(60);
  // The zone spans heights 4.5 to 5.5, so below 4 the ball has left it entirely. With no floor in
  // this scene, the empty contact list further down speaks for the trigger alone.
  EXPECT_LT(rb->node()->Position().y, 4.0f) << "the ball falls through";
  ASSERT_EQ(rec->triggers.size(), 1u);
  EXPECT_EQ(rec->triggers[0], box);
  ASSERT_EQ(zoneRec->triggers.size(), 1u);
  EXPECT_EQ(zoneRec->triggers[0], rb->node()->GetComponent<SphereCollider>());
  EXPECT_TRUE(rec->contacts.empty());
}

// A behaviour that switches its own collider off when it is hit.
class SwitchOffOnContact : public Behaviour {
 public:
  int hits = 0;
  void OnContact(const Contact& c) override {
    ++hits;
    // The collider is switched off while the world is still delivering the report about it, which
    // is the case under test.
    c.thisCollider->SetEnabled(false);
  }
};

TEST_F(ContactTest, CallbacksMaySwitchCollidersOff) {
  Floor();
  RigidBody* rb = Sphere("Ball", {0, 1, 0}, 1.0f, 0.5f);
  auto* b = rb->node()->AddComponent<SwitchOffOnContact>();
  Steps(90);
  // The ball lands after about 16 of the 90 steps, so the rest would reveal a second hit if the
  // collider were still in the world.
  EXPECT_EQ(b->hits, 1);
  EXPECT_LT(rb->node()->Position().y, -1.0f);
}

}  // namespace

namespace {

// A flat map's ground is one slab kilometres wide: a wheel rolling on it must feel a level floor
// however large the slab is (Bullet's general convex test tilts each normal at random there, more
// the larger the slab, and rocks what rolls on it).
TEST_F(ContactTest, ASphereRollsStraightAndLevelOnSlabsOfAnySize) {
  for (float side : {200.0f, 12000.0f, 200000.0f}) {
    Node* ground = engine.CreateNode("Ground");
    ground->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {side, 1, side};
    RigidBody* wheel = Sphere("Wheel", {30, 0.32f, -80}, 12.0f, 0.32f);
    // Rolling needs 20 / 0.32 = 62.5 rad/s, which the default cap of 7 would cut down.
    wheel->maxAngularVelocity = 100.0f;
    Steps(1);
    wheel->SetVelocity({0, 0, 20});
    // Spin matches speed over radius, so the wheel starts out rolling without slip and friction
    // has nothing to correct.
    wheel->SetAngularVelocity({20 / 0.32f, 0, 0});
    float worstHeight = 0, worstSide = 0;
    for (int i = 0; i < 400; ++i) {
      Steps(1);
      // The worst value over all steps is kept, since rocking that died down would not show in the
      // last one.
      worstHeight = std::max(worstHeight, std::abs(wheel->position().y - 0.32f));
      worstSide = std::max(worstSide, std::abs(wheel->velocity().x));
    }
    EXPECT_LT(worstHeight, 0.01f) << "slab " << side;
    EXPECT_LT(worstSide, 0.01f) << "slab " << side;
    // 400 steps at 20 m/s cover up to 160 m, from z = -80 to about 80, still on the smallest slab,
    // whose edge is at 100.
    EXPECT_GT(wheel->position().z, 40.0f) << "slab " << side;
    engine.DestroyImmediate(wheel->node());
    // The slab goes too, or the next size would lie in the same place as this one.
    engine.DestroyImmediate(ground);
  }
}

}  // namespace
