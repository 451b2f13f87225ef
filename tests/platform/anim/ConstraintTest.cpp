// Rig constraints: two-bone IK, aim, parent and rotation, their weights, their order and how
// they sit on top of the animation without piling up from frame to frame.
#include <gtest/gtest.h>

#include "platform/anim/AimConstraint.h"
#include "platform/anim/AnimTypes.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ParentConstraint.h"
#include "platform/anim/RotationConstraint.h"
#include "platform/anim/TwoBoneIKConstraint.h"
#include "tests/support/EngineFixture.h"

using namespace zel;

namespace {

constexpr float kDt = 1.0f / 60.0f;

void ExpectNear(const Vec3& a, const Vec3& b, float tol, const std::string& what = "") {
  EXPECT_LT(glm::length(a - b), tol) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                     << b.y << ", " << b.z << ")";
}

class ConstraintTest : public zeltest::EngineTest {
 protected:
  static void SetUpTestSuite() { RegisterAnimTypes(); }
  // A straight arm along +z from the origin: two bones of 1 m.
  void SetUp() override {
    rig = engine.CreateNode("Rig");
    shoulder = rig->CreateChild("Shoulder");
    elbow = shoulder->CreateChild("Elbow");
    elbow->SetLocalPosition({0, 0, 1});
    wrist = elbow->CreateChild("Wrist");
    wrist->SetLocalPosition({0, 0, 1});
    target = rig->CreateChild("Target");
    hint = rig->CreateChild("Hint");
  }
  TwoBoneIKConstraint* AddIK(float weight, Node* hintNode) {
    auto* ik = rig->CreateChild("IK")->AddComponent<TwoBoneIKConstraint>();
    ik->root = shoulder;
    ik->mid = elbow;
    ik->tip = wrist;
    ik->target = target;
    ik->hint = hintNode;
    ik->weight = weight;
    return ik;
  }
  Node *rig, *shoulder, *elbow, *wrist, *target, *hint;
};

TEST_F(ConstraintTest, TwoBoneReachesReachableTargetsExactly) {
  hint->SetPosition({0, 3, 0.5f});
  AddIK(1, hint);
  const Vec3 targets[] = {
      {1, 0.5f, 1},       // comfortably in reach
      {0, 0, 1.999f},     // almost straight
      {0.1f, 0, 0.2f},    // folded up close to the shoulder
      {-1.2f, -0.3f, 0},  // behind and below, bending toward the hint
  };
  for (const Vec3& t : targets) {
    target->SetPosition(t);
    engine.Frame(kDt);
    ExpectNear(wrist->Position(), t, 1e-4f, "tip");
    EXPECT_NEAR(glm::length(elbow->Position() - shoulder->Position()), 1.0f, 1e-4f);
    EXPECT_NEAR(glm::length(wrist->Position() - elbow->Position()), 1.0f, 1e-4f);
  }
}

TEST_F(ConstraintTest, TwoBonePointsStraightAtAnUnreachableTarget) {
  AddIK(1, hint);
  hint->SetPosition({0, 1, 0});
  const Vec3 t{3, 0, 3};
  target->SetPosition(t);
  engine.Frame(kDt);
  const Vec3 dir = glm::normalize(t);
  ExpectNear(elbow->Position(), dir, 1e-4f, "mid");
  ExpectNear(wrist->Position(), dir * 2.0f, 1e-4f, "tip");
}

TEST_F(ConstraintTest, HintChoosesTheBendPlane) {
  AddIK(1, hint);
  const Vec3 t{0, 0, 1.4f};
  target->SetPosition(t);
  const Vec3 sides[] = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-0.6f, 0.8f, 0}};
  for (const Vec3& side : sides) {
    hint->SetPosition(Vec3(0, 0, 0.7f) + side * 2.0f);
    engine.Frame(kDt);
    ExpectNear(wrist->Position(), t, 1e-4f, "tip");
    // The elbow leaves the shoulder-target line toward the hint.
    Vec3 off = glm::normalize(Project(elbow->Position(), glm::normalize(t)));
    EXPECT_GT(glm::dot(off, side), 0.999f) << side.x << ", " << side.y;
  }
}

TEST_F(ConstraintTest, WeightBlendsBetweenPoseAndSolution) {
  hint->SetPosition({0, 2, 1});
  auto* ik = AddIK(0, hint);
  const Vec3 animatedTip{0, 0, 2};
  const Vec3 t{0.6f, 0.4f, 1.2f};
  target->SetPosition(t);
  const float weights[] = {0.0f, 0.5f, 1.0f, 0.25f, 0.0f};
  for (float w : weights) {
    ik->weight = w;
    engine.Frame(kDt);
    ExpectNear(wrist->Position(), animatedTip + (t - animatedTip) * w, 1e-4f, "weight " + std::to_string(w));
  }
  // Back at weight 0 the pose is exactly the one before any constraint ran.
  EXPECT_EQ(shoulder->LocalRotation(), Quat(1, 0, 0, 0));
  EXPECT_EQ(elbow->LocalRotation(), Quat(1, 0, 0, 0));
}

TEST_F(ConstraintTest, PartialWeightDoesNotCreepOverFrames) {
  hint->SetPosition({0, 2, 1});
  AddIK(0.5f, hint);
  const Vec3 t{0.6f, 0.4f, 1.2f};
  target->SetPosition(t);
  engine.Frame(kDt);
  const Vec3 first = wrist->Position();
  for (int i = 0; i < 30; ++i) engine.Frame(kDt);
  ExpectNear(wrist->Position(), first, 1e-5f, "after 30 frames");
}

TEST_F(ConstraintTest, PoseSetByAScriptIsKeptRatherThanRestored) {
  hint->SetPosition({0, 2, 1});
  auto* ik = AddIK(1, hint);
  target->SetPosition({0.6f, 0.4f, 1.2f});
  engine.Frame(kDt);
  const Quat scripted = AngleAxis(25, kUp);
  shoulder->SetLocalRotation(scripted);  // gameplay code moves the bone after the constraint
  ik->weight = 0;
  engine.Frame(kDt);
  EXPECT_LT(QuatAngle(shoulder->LocalRotation(), scripted), 1e-4f);
}

TEST_F(ConstraintTest, TipTakesTheTargetRotationByItsWeight) {
  hint->SetPosition({0, 2, 1});
  auto* ik = AddIK(1, hint);
  target->SetPositionAndRotation({0.5f, 0.5f, 1}, AngleAxis(60, kRight));
  struct Case {
    float rotationWeight;
    float expectedAngleToTarget;
  };
  for (Case c : {Case{1, 0}, Case{0.5f, 30}}) {
    ik->targetRotationWeight = c.rotationWeight;
    engine.Frame(kDt);
    EXPECT_NEAR(QuatAngle(wrist->Rotation(), target->Rotation()), c.expectedAngleToTarget, 0.05f);
  }
  // At 0 the tip keeps its animated world rotation however the bones above it turned.
  ik->targetRotationWeight = 0;
  engine.Frame(kDt);
  EXPECT_LT(QuatAngle(wrist->Rotation(), Quat(1, 0, 0, 0)), 1e-3f);
  EXPECT_GT(QuatAngle(elbow->Rotation(), Quat(1, 0, 0, 0)), 10.0f);
}

TEST_F(ConstraintTest, AimTurnsTheAxisAtTheTargetWithinItsLimit) {
  auto* aim = rig->CreateChild("Aim")->AddComponent<AimConstraint>();
  Node* head = elbow;  // at (0, 0, 1), looking along +z
  aim->constrained = head;
  aim->target = target;
  target->SetPosition({3, 1, 1});  // to the right and a little up
  const Vec3 want = glm::normalize(Vec3(3, 1, 0));
  struct Case {
    float weight, maxAngle, expectedTurn;
  };
  const float full = Angle(kForward, want);
  for (Case c : {Case{1, 180, full}, Case{0.5f, 180, full / 2}, Case{1, 30, 30}, Case{0, 180, 0}}) {
    aim->weight = c.weight;
    aim->maxAngle = c.maxAngle;
    engine.Frame(kDt);
    EXPECT_NEAR(Angle(head->Forward(), kForward), c.expectedTurn, 0.05f) << c.weight << " " << c.maxAngle;
  }
  aim->weight = 1;
  aim->maxAngle = 180;
  aim->aimAxis = {0, 1, 0};  // aim the head's up axis instead
  engine.Frame(kDt);
  ExpectNear(head->Up(), want, 1e-4f, "up axis");
}

TEST_F(ConstraintTest, ParentFollowsTheSourceWithItsOffset) {
  auto* pc = rig->CreateChild("Parent")->AddComponent<ParentConstraint>();
  pc->constrained = shoulder;
  pc->source = target;
  pc->positionOffset = {0, 0, 1};
  target->SetPositionAndRotation({2, 1, 0}, AngleAxis(90, kUp));
  engine.Frame(kDt);
  ExpectNear(shoulder->Position(), {3, 1, 0}, 1e-5f, "offset turned with the source");
  EXPECT_LT(QuatAngle(shoulder->Rotation(), target->Rotation()), 1e-3f);

  pc->weight = 0.5f;
  engine.Frame(kDt);
  ExpectNear(shoulder->Position(), {1.5f, 0.5f, 0}, 1e-5f, "halfway");
  EXPECT_NEAR(QuatAngle(shoulder->Rotation(), Quat(1, 0, 0, 0)), 45.0f, 0.05f);
}

TEST_F(ConstraintTest, MaintainOffsetKeepsTheFirstFramesRelation) {
  shoulder->SetPosition({0, 0, 1});
  target->SetPosition({0, 0, 0});
  auto* pc = rig->CreateChild("Parent")->AddComponent<ParentConstraint>();
  pc->constrained = shoulder;
  pc->source = target;
  pc->maintainOffset = true;
  engine.Frame(kDt);
  ExpectNear(shoulder->Position(), {0, 0, 1}, 1e-5f, "first frame unchanged");
  target->SetRotation(AngleAxis(90, kUp));
  engine.Frame(kDt);
  ExpectNear(shoulder->Position(), {1, 0, 0}, 1e-5f, "swung round with the source");
}

TEST_F(ConstraintTest, RotationFollowsTheSource) {
  auto* rc = rig->CreateChild("Rot")->AddComponent<RotationConstraint>();
  rc->constrained = elbow;
  rc->source = target;
  target->SetRotation(AngleAxis(80, kRight));
  for (float w : {1.0f, 0.5f, 0.0f}) {
    rc->weight = w;
    engine.Frame(kDt);
    EXPECT_NEAR(QuatAngle(elbow->Rotation(), Quat(1, 0, 0, 0)), 80.0f * w, 0.05f) << w;
  }
  ExpectNear(elbow->Position(), {0, 0, 1}, 1e-6f, "rotation only");
}

TEST_F(ConstraintTest, RigWeightScalesEveryConstraintBelowIt) {
  auto* group = rig->AddComponent<ConstraintRig>();
  auto* rc = rig->CreateChild("Rot")->AddComponent<RotationConstraint>();
  rc->constrained = elbow;
  rc->source = target;
  target->SetRotation(AngleAxis(80, kRight));
  for (float w : {0.5f, 0.0f, 1.0f}) {
    group->weight = w;
    engine.Frame(kDt);
    EXPECT_NEAR(QuatAngle(elbow->Rotation(), Quat(1, 0, 0, 0)), 80.0f * w, 0.05f) << w;
  }
  // A culled rig rests as at weight 0, and takes up again where it was.
  group->culled = true;
  engine.Frame(kDt);
  EXPECT_NEAR(QuatAngle(elbow->Rotation(), Quat(1, 0, 0, 0)), 0.0f, 0.05f);
  group->culled = false;
  engine.Frame(kDt);
  EXPECT_NEAR(QuatAngle(elbow->Rotation(), Quat(1, 0, 0, 0)), 80.0f, 0.05f);
}

TEST_F(ConstraintTest, ConstraintsOnOneBoneApplyInCreationOrder) {
  // Rotation first, aim second: the aim has the last word, and the other way round.
  target->SetPosition({3, 0, 1});
  hint->SetRotation(AngleAxis(-90, kUp));
  auto* rc = rig->CreateChild("Rot")->AddComponent<RotationConstraint>();
  rc->constrained = elbow;
  rc->source = hint;
  auto* aim = rig->CreateChild("Aim")->AddComponent<AimConstraint>();
  aim->constrained = elbow;
  aim->target = target;
  engine.Frame(kDt);
  ExpectNear(elbow->Forward(), {1, 0, 0}, 1e-4f, "aim last");

  engine.Destroy(rc->node());
  engine.Frame(kDt);
  auto* late = rig->CreateChild("Rot2")->AddComponent<RotationConstraint>();
  late->constrained = elbow;
  late->source = hint;
  engine.Frame(kDt);
  ExpectNear(elbow->Forward(), {-1, 0, 0}, 1e-4f, "rotation last");
}

TEST_F(ConstraintTest, IKOnAnAnimatedArmFromATemplate) {
  auto r = engine.Instantiate("anim/arm_rig.json");
  ASSERT_TRUE(r) << r.error();
  Node* arm = r.value();
  auto* ik = arm->FindDeep("IK")->GetComponent<TwoBoneIKConstraint>();
  ASSERT_NE(ik, nullptr);
  ASSERT_EQ(ik->hint, arm->Find("Hint"));
  Node* sh = arm->Find("Shoulder");
  Node* tip = arm->Find("Shoulder/Elbow/Wrist");
  const Vec3 goal = arm->Find("Target")->Position();
  // The clip swings the shoulder 0..40 degrees about up over 1 s; the IK holds the tip anyway.
  for (int i = 0; i < 30; ++i) engine.Frame(kDt);
  ExpectNear(tip->Position(), goal, 1e-4f, "pinned");
  // At weight 0 the arm shows exactly the clip's pose of that moment.
  ik->weight = 0;
  engine.Frame(kDt);
  const float clipAngle = 40.0f * 31.0f / 60.0f;
  EXPECT_NEAR(QuatAngle(sh->LocalRotation(), Quat(1, 0, 0, 0)), clipAngle, 0.05f);
  EXPECT_LT(QuatAngle(arm->Find("Shoulder/Elbow")->LocalRotation(), Quat(1, 0, 0, 0)), 1e-3f);
}

}  // namespace

namespace {

// A bike swap takes the target (on the bike) or the bones (the rider) away under a live
// constraint; a new node made right after may sit where the old one was.
TEST_F(ConstraintTest, DestroyedTargetOrBonesAreSkippedNotRead) {
  for (int order = 0; order < 3; ++order) {
    SCOPED_TRACE(order);
    SetUp();
    TwoBoneIKConstraint* ik = AddIK(1, hint);
    target->SetPosition({1, 0, 1});
    engine.Frame(kDt);  // the constraint has touched the chain
    switch (order) {
      case 0: engine.DestroyImmediate(target); break;
      case 1: engine.DestroyImmediate(elbow); break;  // mid and tip with it
      case 2: engine.DestroyImmediate(hint); break;
    }
    Node* fresh = rig->CreateChild("Fresh");
    fresh->SetPosition({5, 5, 5});
    engine.Frame(kDt);
    if (order == 0) EXPECT_EQ(ik->target.get(), nullptr);
    if (order == 1) EXPECT_EQ(ik->tip.get(), nullptr);
    EXPECT_NE(ik->target.get(), fresh);
    EXPECT_NE(ik->tip.get(), fresh);
    // Handing the pose back touches only bones still there.
    ik->SetEnabled(false);
    engine.Frame(kDt);
    engine.DestroyImmediate(rig);
  }
}

}  // namespace
