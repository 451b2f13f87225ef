#include <cmath>

#include "PhysicsFixture.h"

using namespace zel;
using namespace zeltest;

namespace {

class BodyTest : public PhysicsTest {};

TEST_F(BodyTest, FreeFallFollowsSemiImplicitEuler) {
  RigidBody* rb = Body("Ball", {0, 100, 0}, 2.0f);
  const int n = 50;
  Steps(n);
  // v_k = k g dt; y_k = y0 + g dt^2 k(k+1)/2.
  float g = -9.81f, h = dt();
  EXPECT_NEAR(rb->velocity().y, n * g * h, 1e-3f);
  EXPECT_NEAR(rb->node()->Position().y, 100 + g * h * h * n * (n + 1) / 2.0f, 2e-3f);
  EXPECT_EQ(world->stepCount(), n);
}

TEST_F(BodyTest, DragDividesVelocityEveryStep) {
  RigidBody* falling = Body("Falling", {0, 100, 0}, 1.0f);
  falling->drag = 2.0f;
  RigidBody* spinning = Body("Spinning", {10, 0, 0}, 1.0f);
  spinning->useGravity = false;
  spinning->angularDrag = 3.0f;
  spinning->SetAngularVelocity({0, 5, 0});
  float v = 0, w = 5, h = dt();
  for (int i = 0; i < 40; ++i) {
    Steps(1);
    v = (v - 9.81f * h) / (1 + h * 2.0f);
    w = w / (1 + h * 3.0f);
  }
  EXPECT_NEAR(falling->velocity().y, v, 1e-3f);
  EXPECT_NEAR(spinning->angularVelocity().y, w, 1e-3f);
  EXPECT_NEAR(spinning->node()->Position().y, 0.0f, 1e-6f) << "no gravity on this one";
}

TEST_F(BodyTest, ForceModes) {
  struct Case {
    ForceMode mode;
    float expectedDv;  // after one step, for 6 units along x on a 2 kg body
    bool atOnce;       // visible before the step
  };
  const Case cases[] = {
      {ForceMode::Force, 6.0f / 2.0f * 0.02f, false},       // F/m dt
      {ForceMode::Acceleration, 6.0f * 0.02f, false},       // a dt
      {ForceMode::Impulse, 6.0f / 2.0f, true},              // J/m
      {ForceMode::VelocityChange, 6.0f, true},              // dv
  };
  for (const Case& c : cases) {
    RigidBody* rb = Box("B", {0, 50, 0}, 2.0f, {1, 1, 1});
    rb->useGravity = false;
    world->SyncTransforms();
    rb->AddForce({6, 0, 0}, c.mode);
    EXPECT_NEAR(rb->velocity().x, c.atOnce ? c.expectedDv : 0.0f, 1e-5f) << static_cast<int>(c.mode);
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, c.expectedDv, 1e-5f) << static_cast<int>(c.mode);
    // Forces last one step only.
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, c.expectedDv, 1e-5f) << static_cast<int>(c.mode);
    engine.DestroyImmediate(rb->node());
  }
}

TEST_F(BodyTest, TorqueModesUseInertiaOrNot) {
  // A 1 m cube of 6 kg: I = m (1 + 1) / 12 = 1 kg m^2 about each axis.
  RigidBody* rb = Box("Cube", {0, 50, 0}, 6.0f, {1, 1, 1});
  rb->useGravity = false;
  rb->maxAngularVelocity = 100;
  world->SyncTransforms();
  EXPECT_NEAR(rb->InertiaTensor().x, 1.0f, 1e-4f);
  rb->AddTorque({0, 2, 0}, ForceMode::Acceleration);  // 2 rad/s^2 for one step
  rb->AddTorque({0, 0, 3}, ForceMode::VelocityChange);
  rb->AddRelativeTorque({4, 0, 0}, ForceMode::Impulse);  // 4 N m s / 1 kg m^2
  Steps(1);
  Vec3 w = rb->angularVelocity();
  EXPECT_NEAR(w.x, 4.0f, 1e-3f);
  EXPECT_NEAR(w.y, 2.0f * dt(), 1e-4f);
  EXPECT_NEAR(w.z, 3.0f, 1e-3f);
}

TEST_F(BodyTest, CentreOfMassDecidesHowAForceAtAPointTurnsTheBody) {
  // A 2 m long bar along z, pushed sideways (+x) at its front end for one step.
  struct Case {
    Vec3 com;
    float expectedYawSign;  // sign of the angular velocity about up
  };
  const Case cases[] = {
      {{0, 0, 0}, 1.0f},   // push ahead of the centre: the nose turns right (toward +x)
      {{0, 0, 1}, 0.0f},   // centre of mass at the pushed point: no turn
      {{0, 0, 2}, -1.0f},  // centre beyond the point: the other way
  };
  for (const Case& c : cases) {
    RigidBody* rb = Box("Bar", {0, 50, 0}, 1.0f, {0.2f, 0.2f, 2.0f});
    rb->useGravity = false;
    rb->SetCenterOfMass(c.com);
    world->SyncTransforms();
    EXPECT_NEAR(glm::length(rb->WorldCenterOfMass() - (Vec3(0, 50, 0) + c.com)), 0.0f, 1e-4f);
    rb->AddForceAtPosition({10, 0, 0}, {0, 50, 1});
    Steps(1);
    float yaw = rb->angularVelocity().y;
    if (c.expectedYawSign == 0.0f)
      EXPECT_NEAR(yaw, 0.0f, 1e-5f);
    else
      EXPECT_GT(yaw * c.expectedYawSign, 0.01f) << c.com.z;
    EXPECT_NEAR(rb->velocity().x, 10.0f * dt(), 1e-4f) << "the push moves the centre the same in every case";
    engine.DestroyImmediate(rb->node());
  }
}

TEST_F(BodyTest, MovingTheCentreOfMassKeepsTheNodeInPlace) {
  RigidBody* rb = Box("B", {1, 2, 3}, 1.0f, {1, 1, 1});
  rb->useGravity = false;
  Steps(1);
  rb->SetCenterOfMass({0, -0.4f, 0.3f});
  Steps(1);
  EXPECT_NEAR(glm::length(rb->node()->Position() - Vec3(1, 2, 3)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(rb->WorldCenterOfMass() - Vec3(1, 1.6f, 3.3f)), 0.0f, 1e-5f);
  // Setting the same value every step changes nothing.
  for (int i = 0; i < 5; ++i) {
    rb->SetCenterOfMass({0, -0.4f, 0.3f});
    Steps(1);
  }
  EXPECT_NEAR(glm::length(rb->node()->Position() - Vec3(1, 2, 3)), 0.0f, 1e-5f);
}

TEST_F(BodyTest, MaximumAngularSpeedIsEnforcedEveryStep) {
  struct Case {
    float limit;
    float spin;
    float expected;
  };
  const Case cases[] = {
      {7.0f, 50.0f, 7.0f},      // the default cap
      {300.0f, 50.0f, 50.0f},   // a wheel's cap leaves it alone
      {300.0f, 400.0f, 300.0f}, // and still caps it
  };
  for (const Case& c : cases) {
    RigidBody* rb = Sphere("Wheel", {0, 50, 0}, 10.0f, 0.3f);
    rb->useGravity = false;
    rb->maxAngularVelocity = c.limit;
    rb->SetAngularVelocity({c.spin, 0, 0});
    Steps(3);
    EXPECT_NEAR(glm::length(rb->angularVelocity()), c.expected, 1e-3f) << c.limit << " " << c.spin;
    engine.DestroyImmediate(rb->node());
  }
}

TEST_F(BodyTest, FastSpinIsIntegratedByItsFullAngle) {
  // 100 rad/s for one step of 0.02 s is 2 rad, far more than Bullet's own per-step cap.
  RigidBody* rb = Sphere("Wheel", {0, 50, 0}, 10.0f, 0.3f);
  rb->useGravity = false;
  rb->maxAngularVelocity = 300;
  rb->SetAngularVelocity({100, 0, 0});
  Steps(1);
  float turned = glm::angle(rb->node()->Rotation());
  EXPECT_NEAR(turned, 100.0f * dt(), 1e-3f);
}

TEST_F(BodyTest, KinematicHoldsStillAndLeavesAtRest) {
  Floor();
  RigidBody* rb = Box("Crate", {0, 5, 0}, 10.0f, {1, 1, 1});
  Steps(20);
  ASSERT_LT(rb->velocity().y, -1.0f);
  rb->SetKinematic(true);
  EXPECT_EQ(glm::length(rb->velocity()), 0.0f);
  Vec3 held = rb->node()->Position();
  Steps(20);
  EXPECT_EQ(rb->node()->Position(), held) << "gravity does not move a kinematic body";
  rb->AddForce({0, 1000, 0});
  Steps(1);
  EXPECT_EQ(rb->node()->Position(), held) << "nor do forces";
  rb->SetKinematic(false);
  EXPECT_EQ(glm::length(rb->velocity()), 0.0f);
  Steps(1);
  EXPECT_NEAR(rb->velocity().y, -9.81f * dt(), 1e-4f) << "it falls again from rest";
}

TEST_F(BodyTest, KinematicMovePushesDynamicBodies) {
  Floor();
  RigidBody* pusher = Box("Pusher", {-2, 0.5f, 0}, 1.0f, {1, 1, 1});
  pusher->isKinematic = true;
  RigidBody* crate = Box("Crate", {0, 0.5f, 0}, 1.0f, {1, 1, 1});
  Steps(5);
  for (int i = 0; i < 50; ++i) {
    pusher->MovePosition(pusher->position() + Vec3(0.04f, 0, 0));  // 2 m/s
    Steps(1);
  }
  EXPECT_NEAR(pusher->node()->Position().x, 0.0f, 1e-3f);
  EXPECT_GT(crate->node()->Position().x, 0.8f);
}

TEST_F(BodyTest, InertBodyIsWhereItsNodeIsAndWakesThere) {
  // A kinematic body without colliders (a hidden ragdoll's) is not moved with its node every
  // step, yet reads at its node and, given a collider and made dynamic, starts from there.
  Floor();
  Node* carrier = engine.CreateNode("Carrier");
  RigidBody* rb = Body("Limb", {0, 2, 0}, 1.0f, carrier);
  rb->isKinematic = true;
  Steps(2);
  for (int i = 1; i <= 10; ++i) {
    carrier->SetPositionAndRotation({0.5f * static_cast<float>(i), 0, 0}, AngleAxis(9.0f * static_cast<float>(i), kUp));
    Steps(1);
    EXPECT_NEAR(glm::length(rb->position() - rb->node()->Position()), 0.0f, 1e-5f);
    EXPECT_NEAR(QuatAngle(rb->rotation(), rb->node()->Rotation()), 0.0f, 0.01f);
  }
  const Vec3 at = rb->node()->Position();
  rb->node()->AddComponent<BoxCollider>()->size = Vec3(0.2f);
  rb->SetKinematic(false);
  Steps(1);
  EXPECT_NEAR(glm::length(rb->node()->Position() - (at + Vec3(0, -9.81f * dt() * dt(), 0))), 0.0f, 1e-4f);
  EXPECT_NEAR(QuatAngle(rb->rotation(), AngleAxis(90, kUp)), 0.0f, 0.01f);
}

TEST_F(BodyTest, TeleportingANodeMovesItsBodyAndChildren) {
  RigidBody* rb = Box("Bike", {0, 10, 0}, 1.0f, {1, 1, 1});
  rb->useGravity = false;
  rb->SetVelocity({1, 0, 0});
  Node* mesh = engine.CreateNode("Mesh", rb->node());
  mesh->SetLocalPosition({0, 1, 0});
  Steps(2);
  rb->node()->SetPositionAndRotation({5, 3, 5}, AngleAxis(90, kUp));
  Steps(1);
  // The body starts from the new pose and keeps its velocity.
  EXPECT_NEAR(glm::length(rb->node()->Position() - Vec3(5 + dt(), 3, 5)), 0.0f, 1e-4f);
  EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-5f);
  EXPECT_NEAR(QuatAngle(rb->rotation(), AngleAxis(90, kUp)), 0.0f, 0.01f);
  EXPECT_NEAR(glm::length(mesh->Position() - Vec3(5 + dt(), 4, 5)), 0.0f, 1e-4f);
}

TEST_F(BodyTest, NestedBodiesEachWriteTheirOwnNode) {
  RigidBody* root = Body("Root", {0, 10, 0}, 1.0f);
  root->useGravity = false;
  RigidBody* child = Sphere("Child", {0, 10, 1}, 1.0f, 0.2f, root->node());
  Steps(10);
  // The parent stays, the child falls out of place on its own.
  EXPECT_NEAR(root->node()->Position().y, 10.0f, 1e-5f);
  float fell = 10 - child->node()->Position().y;
  EXPECT_NEAR(fell, 9.81f * dt() * dt() * 55, 1e-3f);
  // Moving the parent node carries the child body with it.
  root->node()->SetPosition({0, 20, 0});
  Steps(1);
  EXPECT_NEAR(child->node()->Position().y, 20 - fell - child->velocity().y * -dt(), 0.05f);
  EXPECT_NEAR(child->node()->Position().z, 1.0f, 1e-4f);
}

TEST_F(BodyTest, ColliderOnAChildNodeJoinsTheAncestorsBody) {
  Floor();
  RigidBody* rb = Body("Frame", {0, 2, 0}, 5.0f);
  Node* part = engine.CreateNode("Part", rb->node());
  part->SetLocalPosition({0, -1, 0});
  auto* col = part->AddComponent<SphereCollider>();
  col->radius = 0.5f;
  Steps(100);
  EXPECT_EQ(col->attachedRigidbody(), rb);
  // The child sphere rests on the floor: the frame stands 1.5 m up.
  EXPECT_NEAR(rb->node()->Position().y, 1.5f, 0.02f);
}

}  // namespace
