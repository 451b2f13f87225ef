// The ragdoll: the rig on the real rider, the crash hand-over (local and remote), the reset,
// the ground step on a one-body stand-in, the remote motion estimate, and a crash into a wall.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "Scripts/Zelvarra/Bike/BikeAutopilot.h"
#include "Scripts/Zelvarra/Player/RiderMesh.h"
#include "Scripts/Zelvarra/Player/ZelRagdoll.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"
#include "tests/Scripts/Zelvarra/Bike/BikeRig.h"

using zel::Quat;
using zel::Vec3;
using Zelvarra::ZelRagdoll;

namespace zeltest {
namespace {

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

/// Flags its own destruction (the ragdoll must go with its bike).
class DestroyProbe : public zel::Behaviour {
 public:
  bool* flag = nullptr;
  void OnDestroy() override {
    if (flag) *flag = true;
  }
};

// ---------------------------------------------------------------- on the real bike and rider

class RagdollRide : public BikeRig {
 protected:
  void SetUp() override {
    BikeRig::SetUp();
    if (HasFatalFailure()) return;
    SpawnRider(true);
  }
  void SpawnRider(bool local) {
    bike = Spawn(0, {0, 0.05f, 0}, {1, 0, 0, 0}, local);
    ASSERT_NE(bike, nullptr);
    rider = bike->player;
    ASSERT_NE(rider, nullptr);
    rider->localplayer = local;
    rider->StartPlayer();
    ragdoll = rider->_ragdoll;
    ASSERT_NE(ragdoll, nullptr) << "the ragdoll links itself to its rider";
    Step();
  }
  void CruiseUntil(float kmh) {
    auto pilot = Zelvarra::BikeAutopilot::Cruise(kmh);
    ASSERT_TRUE(RideUntil(30.0f, [&] {
      pilot.Drive(*bike, *input, kStep);
      return bike->bikeSpeed >= kmh;
    })) << "never reached " << kmh << " km/h";
  }
  /// `metres`: how far the animated bones may have moved since the copy within the frame.
  void ExpectPosedAsRider(const char* when, float metres = 1e-4f) {
    for (const auto& b : ragdoll->bones) {
      EXPECT_LT(glm::length(b.target->Position() - b.origin->Position()), metres) << b.target->name << " " << when;
      EXPECT_GT(std::abs(glm::dot(b.target->Rotation(), b.origin->Rotation())), 0.99999f)
          << b.target->name << " " << when;
    }
  }
  bool VisualsShown() const {
    for (zel::Node* n : ragdoll->visualts)
      if (!n->ActiveSelf()) return false;
    return true;
  }
  bool AllKinematic() const {
    for (zel::RigidBody* rb : ragdoll->rbs)
      if (!rb->IsKinematic()) return false;
    return true;
  }

  Zelvarra::ZelController* bike = nullptr;
  Zelvarra::ZelPlayer* rider = nullptr;
  ZelRagdoll* ragdoll = nullptr;
};

TEST_F(RagdollRide, RigHasTheNineteenBonesJointedToTheirParentsAtARidersMass) {
  ASSERT_EQ(ragdoll->rbs.size(), ZelRagdoll::BoneNames().size());
  EXPECT_EQ(ragdoll->t, ragdoll->rbs[0]->node());
  float mass = 0;
  std::set<zel::Node*> targets;
  for (const auto& b : ragdoll->bones) {
    ASSERT_NE(b.origin, nullptr);
    ASSERT_NE(b.target, nullptr);
    EXPECT_EQ(b.origin->name, b.target->name);
    EXPECT_FALSE(b.origin->IsChildOf(ragdoll->node())) << b.origin->name << ": the animated bone";
    EXPECT_TRUE(b.target->IsChildOf(ragdoll->node())) << b.target->name;
    targets.insert(b.target);
  }
  for (size_t i = 0; i < ragdoll->rbs.size(); ++i) {
    zel::RigidBody* rb = ragdoll->rbs[i];
    ASSERT_NE(rb, nullptr);
    zel::Node* n = rb->node();
    EXPECT_EQ(n->name, ragdoll->bonenames[i]);
    EXPECT_TRUE(targets.count(n)) << n->name << " is posed from the rider";
    EXPECT_EQ(n->layer, ZelRagdoll::kRagdollLayer) << n->name;
    EXPECT_TRUE(n->GetComponent<zel::CapsuleCollider>() || n->GetComponent<zel::BoxCollider>()) << n->name;
    EXPECT_TRUE(rb->IsKinematic()) << n->name << " rides hidden and frozen";
    mass += rb->mass;
    auto* joint = n->GetComponent<zel::CharacterJoint>();
    if (i == 0) {
      EXPECT_EQ(joint, nullptr);
      continue;
    }
    ASSERT_NE(joint, nullptr) << n->name;
    ASSERT_NE(joint->connectedBody, nullptr);
    EXPECT_EQ(joint->connectedBody->node(), n->parent()) << n->name << " hangs on its parent bone";
    EXPECT_LT(joint->swing1Limit, 90.0f);
  }
  EXPECT_NEAR(mass, 75.0f, 5.0f);
  // The camera's head mount and the skin's renderer are on the ragdoll.
  ASSERT_NE(rider->headRagPivot, nullptr);
  EXPECT_TRUE(rider->headRagPivot->IsChildOf(ragdoll->rbs[10]->node()));
  ASSERT_EQ(ragdoll->visualts.size(), 1u);
  EXPECT_EQ(rider->ragdollMesh, ragdoll->visualts[0]->GetComponent<zel::MeshRenderer>());
  EXPECT_FALSE(ragdoll->visualts[0]->ActiveSelf()) << "hidden from the start";
  EXPECT_EQ(ragdoll->node()->parent(), rider->node());
}

TEST_F(RagdollRide, HiddenRagdollNeitherTouchesTheBikeNorStopsItsRide) {
  CruiseUntil(40);
  EXPECT_FALSE(bike->crashed);
  auto& world = engine.GetSystem<zel::PhysicsWorld>();
  EXPECT_FALSE(world.GetLayerCollision(ZelRagdoll::kRagdollLayer, Zelvarra::ZelController::kBikeLayer));
  EXPECT_FALSE(world.GetLayerCollision(ZelRagdoll::kRagdollLayer, ZelRagdoll::kRagdollLayer));
  // Nothing looking for the ground (the wheel probes, the trick hand) finds the hidden ragdoll,
  // which rides inside the rider in its rest pose.
  zel::RaycastHit hit;
  for (zel::RigidBody* rb : ragdoll->rbs) {
    const Vec3 from = rb->node()->Position() + Vec3(0, 2, 0);
    if (world.Raycast(from, -zel::kUp, hit, 4.0f, ~0u))
      EXPECT_FALSE(hit.collider->node()->IsChildOf(ragdoll->node())) << rb->node()->name;
  }
}

TEST_F(RagdollRide, LocalCrashPosesTheRagdollThenGivesItTheBikesVelocityAFrameLater) {
  CruiseUntil(30);
  bike->CrashBike();
  // Starting: loose from the rider, shown, kinematic, in the rider's pose; rider meshes hidden.
  EXPECT_EQ(ragdoll->node()->parent(), nullptr);
  EXPECT_TRUE(VisualsShown());
  EXPECT_TRUE(AllKinematic());
  ExpectPosedAsRider("at the crash");
  for (zel::Node* m : rider->playermesh) EXPECT_FALSE(m->ActiveSelf()) << m->name;
  // The visible body is built on the ragdoll's bones: it stands where the rider sat.
  auto* mesh = ragdoll->visualts[0]->GetComponent<Zelvarra::RiderMesh>();
  ASSERT_NE(mesh, nullptr);
  EXPECT_GT(mesh->PartCount(), 20u);
  mesh->Rebuild();
  for (const auto& vtx : mesh->mesh()->vertices)
    ASSERT_LT(glm::distance(ragdoll->visualts[0]->TransformPoint(vtx.position), rider->hips->Position()), 1.3f);
  EXPECT_EQ(rider->state, Zelvarra::AnimState::Idle);
  EXPECT_EQ(rider->targetSitStanding, 0.0f);

  Step();
  const Vec3 v = bike->rb->velocity(), w = bike->rb->angularVelocity();
  ASSERT_GT(glm::length(v), 5.0f);
  for (zel::RigidBody* rb : ragdoll->rbs) {
    EXPECT_FALSE(rb->IsKinematic()) << rb->node()->name;
    EXPECT_LT(glm::length(rb->velocity() - v), 1e-4f) << rb->node()->name;
    EXPECT_LT(glm::length(rb->angularVelocity() - w), 1e-4f) << rb->node()->name;
  }
}

// The rider's poses lie within the joints' limits: when the bodies wake, no joint snaps a
// limb back (a snapped limb would leave the bike's motion at once).
class RagdollWakeUp : public RagdollRide, public ::testing::WithParamInterface<float> {};

TEST_P(RagdollWakeUp, EveryBodyKeepsMovingWithTheBikeAStepAfterWaking) {
  const float kmh = GetParam();
  if (kmh > 0) CruiseUntil(kmh);
  Ride(1.0f);  // the pose of the state settles
  ragdoll->levelmask = 0;  // no ground push: the joints alone
  bike->CrashBike();
  Step();
  const Vec3 v = bike->rb->velocity(), w = bike->rb->angularVelocity();
  Step();
  for (zel::RigidBody* rb : ragdoll->rbs) {
    // One step of gravity is 0.2 m/s.
    EXPECT_LT(glm::length(rb->velocity() - v), 0.5f) << rb->node()->name << " at " << kmh << " km/h";
    EXPECT_LT(glm::length(rb->angularVelocity() - w), 1.5f) << rb->node()->name << " at " << kmh << " km/h";
  }
}

// Standing still (feet down) and riding.
INSTANTIATE_TEST_SUITE_P(Poses, RagdollWakeUp, ::testing::Values(0.0f, 30.0f),
                         [](const ::testing::TestParamInfo<float>& i) {
                           return "at" + std::to_string(static_cast<int>(i.param)) + "kmh";
                         });

TEST_F(RagdollRide, ResetHandsBackToTheAnimatedRiderAndASecondCrashPosesAfresh) {
  CruiseUntil(30);
  bike->CrashBike();
  Ride(2.0f);
  zel::Node* root = ragdoll->node();
  bike->ResetBike(false);
  ASSERT_TRUE(RideUntil(1.0f, [&] { return !bike->crashed; }));
  EXPECT_FALSE(VisualsShown());
  EXPECT_TRUE(AllKinematic());
  for (zel::RigidBody* rb : ragdoll->rbs) EXPECT_EQ(glm::length(rb->velocity()), 0.0f) << rb->node()->name;
  // The rider stays Idle through the crash, and the idle clip moves the bones a fraction of a
  // millimetre between the copy (in the reset's routine) and the end of that frame.
  ExpectPosedAsRider("at the reset", 1e-3f);
  EXPECT_FALSE(rider->playermesh[0]->ActiveSelf()) << "third-person view";
  EXPECT_TRUE(rider->playermesh[1]->ActiveSelf());
  EXPECT_TRUE(rider->playermesh[2]->ActiveSelf());
  EXPECT_EQ(root->parent(), nullptr) << "stays a free node";

  // Ride on, away from where the ragdoll was frozen, and crash again.
  CruiseUntil(30);
  Ride(1.0f);
  bike->CrashBike();
  ExpectPosedAsRider("at the second crash");
  EXPECT_TRUE(VisualsShown());
  EXPECT_LT(glm::length(root->Position() - rider->node()->Position()), 1e-3f) << "the mesh root follows";
  Step();
  EXPECT_FALSE(AllKinematic());
}

TEST_F(RagdollRide, ResetInTheFrameOfTheCrashLeavesTheRagdollAsleep) {
  bike->CrashBike();
  rider->SwitchAnimRagdoll(false);
  Step(3);
  EXPECT_TRUE(AllKinematic()) << "the pending wake-up is called off";
  EXPECT_FALSE(VisualsShown());
}

TEST_F(BikeRig, RagdollCrashBeforeItsFirstFrameStaysOut) {
  auto* bike = Spawn(0);
  ASSERT_NE(bike, nullptr);
  bike->player->localplayer = true;
  bike->player->StartPlayer();
  ZelRagdoll* ragdoll = bike->player->_ragdoll;
  ASSERT_NE(ragdoll, nullptr);
  bike->player->SwitchAnimRagdoll(true);  // before any frame: the ragdoll has not started yet
  Step(2);
  EXPECT_TRUE(ragdoll->visualts[0]->ActiveSelf());
  for (zel::RigidBody* rb : ragdoll->rbs) EXPECT_FALSE(rb->IsKinematic()) << rb->node()->name;
  EXPECT_EQ(ragdoll->t, ragdoll->rbs[0]->node());
}

TEST_F(RagdollRide, DestroyingTheBikeTakesTheLooseRagdollAlong) {
  bool gone = false;
  ragdoll->node()->AddComponent<DestroyProbe>()->flag = &gone;
  bike->CrashBike();
  Step();
  ASSERT_EQ(ragdoll->node()->parent(), nullptr);
  engine.Destroy(bike->node());
  Step();
  EXPECT_TRUE(gone);
}

TEST_F(RagdollRide, BikeThatIsNotTheLocalPlayersIgnoresTheLocalHandOver) {
  bike->localplayer = false;
  rider->SwitchAnimRagdoll(true);
  EXPECT_FALSE(VisualsShown());
  EXPECT_EQ(ragdoll->node()->parent(), rider->node());
}

// A remote bike: its pose is written from outside every frame, its controller does not drive it.
class RemoteRagdoll : public RagdollRide {
 protected:
  void SetUp() override {
    BikeRig::SetUp();
    if (HasFatalFailure()) return;
    SpawnRider(false);
    bike->SetEnabled(false);
    bike->rb->SetKinematic(true);
  }
  /// One frame of a remote bike moving at v (m/s) and turning at yawRate (rad/s about up).
  void Drive(const Vec3& v, float yawRate) {
    zel::Node* n = bike->node();
    n->SetPositionAndRotation(n->Position() + v * kStep,
                              zel::AngleAxis(glm::degrees(yawRate * kStep), zel::kUp) * n->Rotation());
    Step();
  }
};

TEST_F(RemoteRagdoll, CrashGivesEveryBodyTheMotionTrackedInTheLastStep) {
  const Vec3 v(3, 0, 12);
  for (int i = 0; i < 10; ++i) Drive(v, 0.8f);
  EXPECT_LT(glm::length(ragdoll->linVel - v), 0.01f);
  EXPECT_LT(glm::length(ragdoll->angVel - Vec3(0, 0.8f, 0)), 0.01f);
  // The crash flag arrives: tracking stops, the ragdoll takes over.
  bike->crashed = true;
  rider->SwitchRemoteAnimRagdoll(true);
  EXPECT_TRUE(VisualsShown());
  Drive(v * 3.0f, 0.0f);  // what the pose does now no longer counts
  for (zel::RigidBody* rb : ragdoll->rbs) {
    EXPECT_LT(glm::length(rb->velocity() - v), 0.01f) << rb->node()->name;
    EXPECT_LT(glm::length(rb->angularVelocity() - Vec3(0, 0.8f, 0)), 0.01f) << rb->node()->name;
  }
  // Back: hidden and frozen; the third-person body shows (a remote rider is never first-person).
  bike->crashed = false;
  rider->SwitchRemoteAnimRagdoll(false);
  EXPECT_FALSE(VisualsShown());
  EXPECT_TRUE(AllKinematic());
  EXPECT_FALSE(rider->playermesh[0]->ActiveSelf());
  EXPECT_TRUE(rider->playermesh[1]->ActiveSelf());
  EXPECT_TRUE(rider->playermesh[2]->ActiveSelf());
}

// ---------------------------------------------------------------- the crash into a wall

TEST_F(RagdollRide, CrashAt60IntoAWallEndsWithTheRagdollAtRestOnTheGround) {
  // A wall across the road, far enough ahead to reach 60 km/h first.
  zel::Node* wall = engine.CreateNode("Wall");
  wall->SetPosition({0, 1.5f, 120});
  wall->AddComponent<zel::BoxCollider>()->size = {40, 3, 1};
  auto pilot = Zelvarra::BikeAutopilot::Cruise(60);
  // The front wheel (a body of its own, which reports no crash) meets the wall first: crash
  // at the moment it would touch, as a hit of the frame does, unless the bike already has.
  ASSERT_TRUE(RideUntil(40.0f, [&] {
    pilot.Drive(*bike, *input, kStep);
    return bike->crashed || bike->tfw->Position().z > 119.5f - 0.32f - 0.35f;
  })) << "never reached the wall";
  const float speedAtCrash = bike->bikeSpeed;
  bike->CrashBike();
  EXPECT_GT(speedAtCrash, 55.0f);

  // Tumbling: never through the ground or the wall, never NaN; then at rest within a few
  // seconds: the body as a whole (its mass-weighted mean speed) lies still, and no part is
  // flung about any more (a limb wedged against the wall may still tremble by a few cm/s).
  float restedAfter = -1, lowest = 1e9f, fastestLate = 0, mass = 0;
  for (zel::RigidBody* rb : ragdoll->rbs) mass += rb->mass;
  for (int i = 0; i < static_cast<int>(8.0f / kStep); ++i) {
    Step();
    float meanSpeed = 0;
    for (zel::RigidBody* rb : ragdoll->rbs) {
      const Vec3 p = rb->WorldCenterOfMass();
      ASSERT_TRUE(Finite(p) && Finite(rb->velocity()) && Finite(rb->angularVelocity()))
          << rb->node()->name << " at step " << i;
      lowest = std::min(lowest, p.y);
      ASSERT_LT(p.z, 120.0f) << rb->node()->name << " through the wall at step " << i;
      meanSpeed += rb->mass * glm::length(rb->velocity()) / mass;
      if (i * kStep > 5.0f) fastestLate = std::max(fastestLate, glm::length(rb->velocity()));
    }
    if (meanSpeed < 0.1f && restedAfter < 0) restedAfter = i * kStep;
    if (meanSpeed >= 0.1f) restedAfter = -1;
  }
  // No body's centre goes below the ground (a limb pressed in on impact sinks a few mm at most).
  EXPECT_GT(lowest, 0.0f) << "a body's centre went below the ground";
  EXPECT_GE(restedAfter, 0.0f) << "still moving after 8 s";
  EXPECT_LT(restedAfter, 5.0f);
  EXPECT_LT(fastestLate, 1.0f);
  EXPECT_LT(glm::length(ragdoll->rbs[0]->velocity()), 0.1f);
  EXPECT_LT(ragdoll->t->Position().y, 0.4f) << "lying on the ground";
}

// ---------------------------------------------------------------- one-body stand-in

// A ragdoll of one cube-shaped body (equal inertia on every axis, so a spin stays as set) over
// a floor whose top is at y = 0, gravity and drag off.
class RagdollStep : public EngineTest {
 protected:
  void SetUp() override {
    Zelvarra::RegisterGameTypes();
    world = &engine.GetSystem<zel::PhysicsWorld>();
    world->SetGravity(Vec3(0.0f));
    zel::Node* floor = engine.CreateNode("Floor");
    floor->SetPosition({0, -0.5f, 0});
    floor->AddComponent<zel::BoxCollider>()->size = {200, 1, 200};
  }
  void Build(const char* bodyName, float height) {
    zel::Node* root = engine.CreateNode("Ragdoll");
    root->layer = ZelRagdoll::kRagdollLayer;
    zel::Node* b = engine.CreateNode(bodyName, root);
    b->layer = ZelRagdoll::kRagdollLayer;
    b->SetPosition({0, height, 0});
    body = b->AddComponent<zel::RigidBody>();
    body->mass = 10;
    body->angularDrag = 0;
    body->maxAngularVelocity = 1000;
    b->AddComponent<zel::BoxCollider>()->size = Vec3(0.3f);
    ragdoll = root->AddComponent<ZelRagdoll>();
    ragdoll->rbs = {body};
    Step();  // start; the body enters the world
  }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Frame(kDt);
  }
  static constexpr float kDt = 0.02f;
  zel::PhysicsWorld* world = nullptr;
  zel::RigidBody* body = nullptr;
  ZelRagdoll* ragdoll = nullptr;
};

struct GroundCase {
  const char* what;
  float height;  // of the body above the floor top, m
  Vec3 velocity;
  bool kinematic;
  int steps;
  Vec3 expectVelocity;
  bool pushed;  // roll, spin and lift added every step
};

class RagdollGroundStep : public RagdollStep, public ::testing::WithParamInterface<GroundCase> {};

TEST_P(RagdollGroundStep, PushesOnlyWhileTumblingFastAndDampsOnlyHorizontallyInTheAir) {
  const GroundCase c = GetParam();
  Build("Hips", c.height);
  body->SetKinematic(c.kinematic);
  body->SetVelocity(c.velocity);
  Step(c.steps);
  const float inertia = body->InertiaTensor().y;
  Vec3 v = c.expectVelocity;
  if (c.pushed) v.y += c.steps * 100.0f / body->mass * kDt;
  EXPECT_LT(glm::length(body->velocity() - v), 1e-3f)
      << c.what << ": " << body->velocity().x << " " << body->velocity().y << " " << body->velocity().z;
  const Vec3 w = body->angularVelocity();
  if (!c.pushed) {
    EXPECT_LT(glm::length(w), 1e-5f) << c.what;
    return;
  }
  // Each step: -50 rad/s about normalise(d x up) at once, and 250 N·m about up over the step.
  const Vec3 d = zel::Normalise(zel::Project(c.velocity, zel::kUp));
  const Vec3 k = zel::Normalise(glm::cross(d, zel::kUp));
  const Vec3 expectW = static_cast<float>(c.steps) * (-50.0f * k + zel::kUp * (250.0f / inertia * kDt));
  EXPECT_LT(glm::length(w - expectW), 1e-2f * glm::length(expectW)) << c.what;
  // The roll is forward: after one step the body's top has tipped toward the direction of travel.
  if (c.steps == 1) EXPECT_GT(glm::dot(body->node()->Up(), d), 0.5f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RagdollGroundStep,
    ::testing::Values(
        // sliding over the ground above 2 m/s: the push, every step, horizontal speed kept
        GroundCase{"tumbling", 0.5f, {3, 0, 0}, false, 1, {3, 0, 0}, true},
        GroundCase{"tumbling on", 0.5f, {0, 0, -2.5f}, false, 3, {0, 0, -2.5f}, true},
        // at or below 2 m/s over the ground: left to settle on its own
        GroundCase{"at 2 m/s", 0.5f, {2, 0, 0}, false, 1, {2, 0, 0}, false},
        GroundCase{"slow", 0.5f, {1.2f, 0, -1}, false, 2, {1.2f, 0, -1}, false},
        // nothing within 1.5 m below: horizontal velocity x 0.995 per step, vertical untouched
        GroundCase{"in the air", 3.0f, {4, -3, 2}, false, 1, {4 * 0.995f, -3, 2 * 0.995f}, false},
        GroundCase{"in the air, two steps", 3.0f, {4, 0.5f, 0}, false, 2, {4 * 0.995f * 0.995f, 0.5f, 0}, false},
        // frozen (hidden) ragdoll: nothing at all
        GroundCase{"kinematic over ground", 0.5f, {3, 0, 0}, true, 1, {0, 0, 0}, false},
        GroundCase{"kinematic in the air", 3.0f, {3, 0, 0}, true, 1, {0, 0, 0}, false}),
    [](const ::testing::TestParamInfo<GroundCase>& i) {
      std::string s = i.param.what;
      for (char& ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return s;
    });

TEST_F(RagdollStep, FirstBodyNotNamedHipsIsReportedAndStillRuns) {
  zel::LogCapture log;
  Build("Pelvis", 3.0f);
  EXPECT_TRUE(log.Contains("Osso do quadril do ragdoll esta errado"));
  EXPECT_EQ(ragdoll->t, body->node());
  body->SetVelocity({4, 0, 0});
  Step();
  EXPECT_NEAR(body->velocity().x, 4 * 0.995f, 1e-4f) << "the ground step uses that body";
}

TEST_F(RagdollStep, HipsRaisesNoComplaint) {
  zel::LogCapture log;
  Build("Hips", 3.0f);
  EXPECT_FALSE(log.Contains("Osso do quadril"));
}

// ---------------------------------------------------------------- the remote motion estimate

struct TrackCase {
  const char* what;
  Vec3 move;       // per step, m
  Vec3 axis;       // turn per step about this axis...
  float degrees;   // ...by this much
  Vec3 linVel;     // m/s
  Vec3 angVel;     // rad/s
};

TEST(RagdollTracking, EstimatesTheLastStepsMotionFromTwoPoses) {
  const float dt = 0.02f;
  const TrackCase cases[] = {
      {"standing", {0, 0, 0}, {0, 1, 0}, 0, {0, 0, 0}, {0, 0, 0}},
      {"straight ahead", {0, 0, 0.3f}, {0, 1, 0}, 0, {0, 0, 15}, {0, 0, 0}},
      {"turning right", {0.1f, 0, 0.2f}, {0, 1, 0}, 1.0f, {5, 0, 10}, {0, glm::radians(1.0f) / dt, 0}},
      {"rolling left", {0, 0, 0}, {0, 0, 1}, 2.0f, {0, 0, 0}, {0, 0, glm::radians(2.0f) / dt}},
      {"pitching, the other way", {0, -0.1f, 0}, {1, 0, 0}, -3.0f, {0, -5, 0}, {glm::radians(-3.0f) / dt, 0, 0}},
  };
  for (const TrackCase& c : cases) {
    ZelRagdoll r;
    Vec3 p(10, 1, -4);
    Quat q = zel::Euler({5, 30, -10});
    r.TrackChassis(p, q, dt);
    // The first step has nothing to compare with: it seeds the pose and reads as still.
    EXPECT_EQ(r.linVel, Vec3(0.0f)) << c.what;
    EXPECT_EQ(r.angVel, Vec3(0.0f)) << c.what;
    for (int i = 0; i < 3; ++i) {
      p += c.move;
      q = zel::AngleAxis(c.degrees, c.axis) * q;
      r.TrackChassis(p, q, dt);
      EXPECT_LT(glm::length(r.linVel - c.linVel), 1e-3f) << c.what;
      EXPECT_LT(glm::length(r.angVel - c.angVel), 1e-2f) << c.what;
      EXPECT_EQ(r.lastpos, p);
    }
  }
}

}  // namespace
}  // namespace zeltest
