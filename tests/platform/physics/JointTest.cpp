#include <cmath>

#include "PhysicsFixture.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/HingeJoint.h"

using namespace zel;
using namespace zeltest;

namespace {

class JointTest : public PhysicsTest {
 protected:
  // A test bike: a box frame and two sphere wheels on hinges about their local x.
  struct Bike {
    RigidBody* frame;
    RigidBody* front;
    RigidBody* rear;
    HingeJoint* frontJoint;
    HingeJoint* rearJoint;
  };
  Bike MakeBike(Vec3 at) {
    Bike b;
    b.frame = Box("Bike", at + Vec3(0, 0.6f, 0), 160.0f, {0.3f, 0.4f, 1.4f});
    b.frame->maxAngularVelocity = 10;
    auto wheel = [&](const char* name, float z, HingeJoint*& joint) {
      RigidBody* w = Sphere(name, at + Vec3(0, 0.3f, z), 15.0f, 0.3f, b.frame->node());
      w->maxAngularVelocity = 300;
      w->solverIterations = 20;
      joint = w->node()->AddComponent<HingeJoint>();
      joint->connectedBody = b.frame;
      joint->axis = {1, 0, 0};
      return w;
    };
    b.front = wheel("Front", 0.7f, b.frontJoint);
    b.rear = wheel("Rear", -0.7f, b.rearJoint);
    return b;
  }
  // Where the wheel's centre sits in the frame's space.
  static Vec3 InFrame(const Bike& b, const RigidBody* w) {
    return b.frame->node()->InverseTransformPoint(w->node()->Position());
  }
};

TEST_F(JointTest, IterationsChangedEveryStepKeepTheWheelOnItsAxle) {
  // A remote bike far off rides with fewer iterations and back again: the joint takes the new
  // count as it stands, so switching holds the wheel where it was.
  Floor();
  Bike b = MakeBike({0, 0, 0});
  Steps(25);
  const Vec3 rest = InFrame(b, b.rear);
  for (int i = 0; i < 150; ++i) {
    const int n = i % 2 ? 20 : 6;
    b.front->solverIterations = b.rear->solverIterations = b.frame->solverIterations = n;
    b.rear->AddTorque(b.frame->node()->Right() * 60.0f);
    Steps(1);
    ASSERT_TRUE(b.rearJoint->IsBuilt());
  }
  EXPECT_GT(glm::length(b.frame->velocity()), 2.0f);
  EXPECT_LT(glm::length(InFrame(b, b.rear) - rest), 0.02f);
}

TEST_F(JointTest, HingeKeepsTheWheelOnItsAxleWhileItIsDriven) {
  Floor();
  Bike b = MakeBike({0, 0, 0});
  Steps(25);
  Vec3 rest = InFrame(b, b.rear);
  ASSERT_TRUE(b.rearJoint->IsBuilt());
  for (int i = 0; i < 150; ++i) {
    b.rear->AddTorque(b.frame->node()->Right() * 60.0f);
    Steps(1);
  }
  float speed = glm::length(b.frame->velocity());
  EXPECT_GT(speed, 2.0f) << "the driven wheel rolls the bike";
  EXPECT_GT(b.frame->velocity().z, 0.0f) << "a torque about right spins the wheel forward (nose-down sense)";
  EXPECT_LT(glm::length(InFrame(b, b.rear) - rest), 0.02f) << "the wheel stays on its axle";
  // It spins about the axle only: its right axis stays the frame's right axis.
  EXPECT_GT(glm::dot(b.rear->node()->Right(), b.frame->node()->Right()), 0.999f);
  Vec3 wLocal = glm::inverse(b.rear->rotation()) * (b.rear->angularVelocity() - b.frame->angularVelocity());
  EXPECT_GT(std::fabs(wLocal.x), 5.0f);
  EXPECT_LT(std::fabs(wLocal.y) + std::fabs(wLocal.z), 0.05f * std::fabs(wLocal.x));
}

TEST_F(JointTest, ReaimedHingeFollowsTheSteeredWheel) {
  Floor();
  Bike b = MakeBike({0, 0, 0});
  Steps(25);
  // Every step the wheel node is turned 20 degrees right of the frame, as steering does.
  for (int i = 0; i < 50; ++i) {
    Quat steer = b.frame->node()->Rotation() * AngleAxis(20, kUp);
    b.front->node()->SetRotation(steer);
    b.frontJoint->SetAxis({1, 0, 0});
    Steps(1);
  }
  float yaw = SignedAngle(b.frame->node()->Forward(), b.front->node()->Forward(), kUp);
  EXPECT_NEAR(yaw, 20.0f, 1.0f) << "the joint does not pull the wheel back straight";
  EXPECT_LT(std::fabs(b.frame->angularVelocity().y), 0.2f) << "nor twist the frame";
}

TEST_F(JointTest, HingeMotorAndLimits) {
  RigidBody* base = Box("Base", {0, 10, 0}, 1.0f, {1, 1, 1});
  base->isKinematic = true;
  RigidBody* door = Box("Door", {0, 10, 1}, 1.0f, {0.2f, 0.2f, 1});
  door->useGravity = false;
  auto* hinge = door->node()->AddComponent<HingeJoint>();
  hinge->connectedBody = base;
  hinge->anchor = {0, 0, -0.5f};
  hinge->axis = {0, 1, 0};
  hinge->useMotor = true;
  hinge->motor = {90.0f, 100.0f};  // 90 deg/s about +y: a right turn
  Steps(25);
  EXPECT_NEAR(door->angularVelocity().y, 90.0f * kDeg2Rad, 0.05f);
  EXPECT_NEAR(hinge->angle(), 45.0f, 5.0f);
  hinge->useLimits = true;
  hinge->limits = {-30.0f, 30.0f};
  Steps(50);
  EXPECT_NEAR(hinge->angle(), 30.0f, 3.0f);
}

TEST_F(JointTest, ConfigurableDriveSpringsTheMassBackToThePivot) {
  RigidBody* pivot = Body("Pivot", {0, 5, 0}, 1.0f);
  pivot->isKinematic = true;
  RigidBody* mass = Body("Mass", {0, 5, 0}, 1.0f, pivot->node());
  mass->useGravity = false;
  auto* j = mass->node()->AddComponent<ConfigurableJoint>();
  j->connectedBody = pivot;
  j->angularXMotion = j->angularYMotion = j->angularZMotion = JointMotion::Locked;
  j->xDrive = {250, 20};
  j->yDrive = {250, 20};
  j->zDrive = {120, 25};
  Steps(2);
  // Knock the mass sideways and spin it: the drive brings it back, the rotation stays locked.
  mass->SetVelocity({2, 0, 0});
  mass->SetAngularVelocity({0, 3, 0});
  float farthest = 0;
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    farthest = std::max(farthest, mass->node()->Position().x);
  }
  EXPECT_GT(farthest, 0.02f);
  EXPECT_LT(farthest, 0.2f);
  EXPECT_NEAR(glm::length(mass->node()->Position() - Vec3(0, 5, 0)), 0.0f, 0.01f);
  EXPECT_LT(QuatAngle(mass->rotation(), Quat(1, 0, 0, 0)), 1.0f);
  // Moving the pivot kinematically drags the mass along behind it.
  for (int i = 0; i < 50; ++i) {
    pivot->MovePosition(pivot->position() + Vec3(0, 0, 0.02f));
    Steps(1);
  }
  EXPECT_NEAR(pivot->node()->Position().z, 1.0f, 1e-3f);
  EXPECT_GT(mass->node()->Position().z, 0.7f);
  EXPECT_LT(mass->node()->Position().z, 1.0f) << "it trails the pivot";
}

TEST_F(JointTest, DriveForceCapLimitsThePull) {
  // A 1 kg mass pulled 1 m toward -x by a stiff spring whose force is capped: a constant
  // acceleration of cap / mass while it is far from the target.
  for (float cap : {2.0f, 5.0f}) {
    RigidBody* anchor = Body("Anchor", {0, 5, 0}, 1.0f);
    anchor->isKinematic = true;
    RigidBody* mass = Body("Mass", {1, 5, 0}, 1.0f);
    mass->useGravity = false;
    auto* j = mass->node()->AddComponent<ConfigurableJoint>();
    j->connectedBody = anchor;
    j->angularXMotion = j->angularYMotion = j->angularZMotion = JointMotion::Locked;
    j->xDrive = {1000.0f, 0.0f, cap};
    j->targetPosition = {-1, 0, 0};  // the mass's anchor 1 m toward -x from where it was built
    Steps(2);
    float v0 = mass->velocity().x;
    long s0 = world->stepCount();
    Steps(10);
    float accel = (mass->velocity().x - v0) / ((world->stepCount() - s0) * dt());
    EXPECT_NEAR(accel, -cap, 0.01f * cap) << cap;
    engine.DestroyImmediate(mass->node());
    engine.DestroyImmediate(anchor->node());
  }
}

TEST_F(JointTest, CharacterJointHoldsTheLimbWithinItsSwing) {
  RigidBody* torso = Box("Torso", {0, 10, 0}, 10.0f, {0.4f, 0.6f, 0.2f});
  torso->isKinematic = true;
  // An arm hanging out sideways along +x from the shoulder at (0.3, 10, 0); gravity swings it down.
  RigidBody* arm = Box("Arm", {0.6f, 10, 0}, 2.0f, {0.6f, 0.1f, 0.1f});
  auto* j = arm->node()->AddComponent<CharacterJoint>();
  j->connectedBody = torso;
  j->anchor = {-0.3f, 0, 0};
  j->axis = {1, 0, 0};
  j->swingAxis = {0, 1, 0};
  j->swing1Limit = 40;
  j->swing2Limit = 30;
  Steps(150);
  // Swinging down is a turn about the third axis (forward): limited to 30 degrees.
  float down = Angle(arm->node()->Right(), kRight);
  EXPECT_NEAR(down, 30.0f, 3.0f);
  Vec3 shoulder = arm->node()->TransformPoint({-0.3f, 0, 0});
  EXPECT_LT(glm::length(shoulder - Vec3(0.3f, 10, 0)), 0.01f) << "and stays attached";
}

TEST_F(JointTest, JointWaitsForItsConnectedBody) {
  RigidBody* a = Sphere("A", {0, 10, 0}, 1.0f, 0.2f);
  a->useGravity = false;
  auto* j = a->node()->AddComponent<HingeJoint>();
  Node* bn = engine.CreateNode("B");
  bn->SetActive(false);
  bn->SetPosition({0, 10, 1});
  auto* b = bn->AddComponent<RigidBody>();
  j->connectedBody = b;
  Steps(1);
  EXPECT_FALSE(j->IsBuilt());
  bn->SetActive(true);
  Steps(1);
  EXPECT_TRUE(j->IsBuilt());
  // Switching the connected body off again drops the joint, without dangling.
  bn->SetActive(false);
  Steps(1);
  EXPECT_FALSE(j->IsBuilt());
  engine.DestroyImmediate(bn);
  Steps(1);
  EXPECT_FALSE(j->IsBuilt());
  // A new body makes the world look at waiting joints again; the destroyed one is not touched.
  Sphere("Other", {5, 10, 0}, 1.0f, 0.2f);
  Steps(1);
  EXPECT_FALSE(j->IsBuilt());
}

}  // namespace
