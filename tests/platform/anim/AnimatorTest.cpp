// The animator: parameters, triggers, transitions and their timing, 1D blends, clip curves and
// the place of the animation pass in the frame.
#include <gtest/gtest.h>

#include "platform/anim/AnimTypes.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "tests/support/EngineFixture.h"

using namespace zel;

namespace {

constexpr float kDt = 0.01f;

float AngleBetween(const Quat& a, const Quat& b) { return QuatAngle(a, b); }

class AnimatorTest : public zeltest::EngineTest {
 protected:
  static void SetUpTestSuite() { RegisterAnimTypes(); }
  void SetUp() override {
    auto c = AnimatorController::Load(engine.assets(), "anim/rider_test.json");
    ASSERT_TRUE(c) << c.error();
    rider = engine.CreateNode("Rider");
    body = rider->CreateChild("Body");
    body->SetLocalPosition({0, 1, 0});
    spine = body->CreateChild("Spine");
    loose = rider->CreateChild("Loose");
    anim = rider->AddComponent<Animator>();
    anim->SetController(c.value());
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kDt);
  }
  bool InState(const char* name) const { return anim->GetCurrentAnimatorStateInfo(0).IsName(name); }

  Node *rider = nullptr, *body = nullptr, *spine = nullptr, *loose = nullptr;
  Animator* anim = nullptr;
};

TEST_F(AnimatorTest, StartsInTheDefaultStateWithDefaultValues) {
  ASSERT_TRUE(anim->ready());
  EXPECT_TRUE(InState("Idle"));
  EXPECT_TRUE(anim->GetBool("Grounded"));  // defaultValue 1
  EXPECT_FALSE(anim->IsInTransition(0));
  EXPECT_EQ(anim->GetAnimatorTransitionInfo(0).normalizedTime, 0.0f);
}

TEST_F(AnimatorTest, TriggerFiresItsTransitionOnceAndIsConsumed) {
  anim->SetTrigger("Start");
  EXPECT_TRUE(anim->GetTrigger("Start"));
  Frames(1);
  EXPECT_TRUE(anim->IsInTransition(0));
  EXPECT_FALSE(anim->GetTrigger("Start"));  // consumed by the transition it fired
  EXPECT_TRUE(anim->GetNextAnimatorStateInfo(0).IsName("Riding"));
  Frames(60);
  EXPECT_TRUE(InState("Riding"));
  EXPECT_FALSE(anim->IsInTransition(0));

  // No transition out of Riding tests "Start": the trigger stays pending until reset.
  anim->SetTrigger("Start");
  Frames(10);
  EXPECT_TRUE(InState("Riding"));
  EXPECT_TRUE(anim->GetTrigger("Start"));
  anim->ResetTrigger("Start");
  EXPECT_FALSE(anim->GetTrigger("Start"));
}

TEST_F(AnimatorTest, TransitionTimeRunsFromZeroToOneAndReadsZeroWhenNoneRuns) {
  anim->SetTrigger("Start");  // Idle -> Riding, 0.5 s
  float last = 0;
  int frames = 0;
  while (true) {
    Frames(1);
    ++frames;
    auto info = anim->GetAnimatorTransitionInfo(0);
    if (!anim->IsInTransition(0)) {
      EXPECT_EQ(info.normalizedTime, 0.0f);
      break;
    }
    ASSERT_GT(info.normalizedTime, last);
    ASSERT_LT(info.normalizedTime, 1.0f);
    EXPECT_NEAR(info.duration, 0.5f, 1e-6f);
    last = info.normalizedTime;
    ASSERT_LT(frames, 100);
  }
  EXPECT_NEAR(frames, 50, 1);
  EXPECT_GT(last, 0.95f);
  EXPECT_TRUE(InState("Riding"));

  // A duration in normalised units: 0.25 of the Riding blend's 2 s.
  anim->SetTrigger("Idle");
  Frames(1);
  EXPECT_NEAR(anim->GetAnimatorTransitionInfo(0).duration, 0.5f, 1e-6f);
  EXPECT_NEAR(anim->GetAnimatorTransitionInfo(0).normalizedTime, kDt / 0.5f, 1e-5f);
}

TEST_F(AnimatorTest, ExitTimeTransitionWaitsForItsTime) {
  anim->SetTrigger("Jump");  // any state -> Finish at once; Finish leaves at half its 1 s clip
  Frames(1);
  EXPECT_TRUE(InState("Finish"));
  EXPECT_FALSE(anim->GetTrigger("Jump"));
  Frames(45);
  EXPECT_TRUE(InState("Finish"));
  Frames(10);
  EXPECT_TRUE(InState("Idle"));
}

TEST_F(AnimatorTest, AnyStateTransitionNeedsAllConditionsAndSkipsItsOwnState) {
  anim->SetBool("Grounded", false);
  anim->SetTrigger("Jump");
  Frames(5);
  EXPECT_TRUE(InState("Idle"));
  EXPECT_TRUE(anim->GetTrigger("Jump"));  // not consumed: the transition did not fire
  anim->SetBool("Grounded", true);
  Frames(1);
  EXPECT_TRUE(InState("Finish"));
  // Already in Finish: the any-state transition does not restart it.
  anim->SetTrigger("Jump");
  Frames(5);
  EXPECT_TRUE(InState("Finish"));
  EXPECT_TRUE(anim->GetTrigger("Jump"));
}

TEST_F(AnimatorTest, IntegerConditionAndStateSpeed) {
  anim->SetInteger("Gear", 2);
  Frames(2);
  EXPECT_TRUE(InState("Idle"));
  anim->SetInteger("Gear", 3);
  Frames(1);
  EXPECT_TRUE(InState("Geared"));
  const float t0 = anim->GetCurrentAnimatorStateInfo(0).normalizedTime;
  Frames(10);  // speed 2 on a 1 s clip
  EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime - t0, 0.2f, 1e-4f);

  anim->speed = 0.5f;
  Frames(10);
  EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime - t0, 0.3f, 1e-4f);
}

TEST_F(AnimatorTest, LeanBlendReproducesEachClipAtItsThreshold) {
  anim->Play("Riding");
  struct Case {
    float lean;
    float roll;    // expected spine roll, degrees
    float bodyY;   // only the centre clip moves the body; the others leave its rest height
  };
  const Case cases[] = {
      {-1.0f, 30.0f, 1.0f},   // lean left clip alone
      {0.0f, 0.0f, 1.2f},     // centre clip alone
      {1.0f, -30.0f, 1.0f},   // lean right clip alone
      {-2.0f, 30.0f, 1.0f},   // beyond the ends: clamped to the end clip
      {0.5f, -15.0f, 1.1f},   // halfway between centre and right
  };
  for (const Case& c : cases) {
    anim->SetFloat("Lean", c.lean);
    Frames(1);
    Quat expected = AngleAxis(c.roll, kForward);
    EXPECT_LT(AngleBetween(spine->LocalRotation(), expected), 0.05f) << "lean " << c.lean;
    EXPECT_NEAR(body->LocalPosition().y, c.bodyY, 1e-5f) << "lean " << c.lean;
  }
}

TEST_F(AnimatorTest, ClipCurveDrivesItsParameter) {
  // Idle's curve climbs 0..1 over its 1 s loop.
  anim->SetFloat("LeftHandIK", 0.9f);  // overwritten by the clip
  Frames(30);
  EXPECT_NEAR(anim->GetFloat("LeftHandIK"), 0.3f, 1e-4f);
  Frames(20);
  EXPECT_NEAR(anim->GetFloat("LeftHandIK"), 0.5f, 1e-4f);
  // Across the cross-fade into the blend (whose clips hold 1) the value blends with the fade.
  anim->SetTrigger("Start");
  Frames(25);
  auto tr = anim->GetAnimatorTransitionInfo(0);
  ASSERT_TRUE(anim->IsInTransition(0));
  float idleValue = 0.75f;
  EXPECT_NEAR(anim->GetFloat("LeftHandIK"), idleValue * (1 - tr.normalizedTime) + tr.normalizedTime, 1e-3f);
  Frames(40);
  EXPECT_NEAR(anim->GetFloat("LeftHandIK"), 1.0f, 1e-5f);
}

TEST_F(AnimatorTest, AnimatedBonesAreRewrittenEachFrameOthersAreLeftAlone) {
  Frames(25);  // idle at a quarter: spine pitched 5 degrees
  const Quat animated = spine->LocalRotation();
  EXPECT_NEAR(QuatAngle(animated, Quat(1, 0, 0, 0)), 5.0f, 0.05f);
  spine->SetLocalRotation(AngleAxis(70, kUp));
  loose->SetLocalRotation(AngleAxis(70, kUp));
  anim->speed = 0;
  Frames(1);
  EXPECT_LT(QuatAngle(spine->LocalRotation(), animated), 1e-3f);
  EXPECT_LT(QuatAngle(loose->LocalRotation(), AngleAxis(70, kUp)), 1e-3f);
}

class PoseProbe : public Behaviour {
 public:
  Node* bone = nullptr;
  Animator* anim = nullptr;
  float updateSeen = -1, lateSeen = -1;
  void OnUpdate() override {
    updateSeen = QuatAngle(bone->LocalRotation(), Quat(1, 0, 0, 0));
    anim->SetFloat("Lean", 1.0f);
  }
  void OnLateUpdate() override { lateSeen = QuatAngle(bone->LocalRotation(), Quat(1, 0, 0, 0)); }
};

TEST_F(AnimatorTest, AnimationRunsBetweenFrameUpdatesAndLateUpdates) {
  anim->Play("Riding");
  auto* probe = engine.CreateNode("Probe")->AddComponent<PoseProbe>();
  probe->bone = spine;
  probe->anim = anim;
  Frames(1);
  EXPECT_NEAR(probe->updateSeen, 0.0f, 1e-3f);  // before any animation
  EXPECT_NEAR(probe->lateSeen, 30.0f, 0.05f);   // sees the lean set in this frame's update
}

TEST_F(AnimatorTest, UnknownOrMistypedParametersAreLoggedOnceAndIgnored) {
  LogCapture log;
  for (int i = 0; i < 3; ++i) {
    anim->SetFloat("Nope", 1.0f);
    anim->SetTrigger("Lean");     // a float, not a trigger
    anim->SetFloat(Animator::StringToHash("Idle"), 2.0f);  // a trigger, by id
  }
  EXPECT_EQ(log.Count("'Nope' não existe"), 1);
  EXPECT_EQ(log.Count("'Lean' não é do tipo trigger"), 1);
  EXPECT_EQ(log.Count("não é do tipo float"), 1);
  EXPECT_EQ(anim->GetFloat("Lean"), 0.0f);
  EXPECT_FALSE(anim->GetTrigger("Idle"));
  Frames(1);
  EXPECT_TRUE(InState("Idle"));
}

TEST_F(AnimatorTest, IdsAndNamesReachTheSameParameter) {
  const int lean = Animator::StringToHash("Lean");
  anim->SetFloat(lean, -0.25f);
  EXPECT_EQ(anim->GetFloat("Lean"), -0.25f);
  anim->SetTrigger(Animator::StringToHash("Start"));
  EXPECT_TRUE(anim->GetTrigger("Start"));
}

TEST_F(AnimatorTest, DisabledAnimatorDoesNotAdvance) {
  anim->SetEnabled(false);
  anim->SetTrigger("Start");
  Frames(10);
  EXPECT_FALSE(anim->IsInTransition(0));
  EXPECT_TRUE(anim->GetTrigger("Start"));
  anim->SetEnabled(true);
  Frames(1);
  EXPECT_TRUE(anim->IsInTransition(0));
}

TEST_F(AnimatorTest, CulledAnimatorRunsOnUnseenAndPosesExactlyWhenSeenAgain) {
  // A twin never culled is the reference: same controller, same inputs, same frames.
  Node* twin = engine.CreateNode("Twin");
  Node* twinBody = twin->CreateChild("Body");
  twinBody->SetLocalPosition({0, 1, 0});
  Node* twinSpine = twinBody->CreateChild("Spine");
  auto* twinAnim = twin->AddComponent<Animator>();
  twinAnim->SetController(anim->controller);
  Frames(10);
  anim->culled = true;
  const Quat held = spine->LocalRotation();
  const Vec3 heldBody = body->LocalPosition();
  for (Animator* a : {anim, twinAnim}) a->SetTrigger("Start"), a->SetFloat("Lean", 0.6f);
  Frames(20);  // into the cross-fade toward the lean blend
  EXPECT_EQ(spine->LocalRotation(), held) << "a culled animator writes no bone";
  EXPECT_EQ(body->LocalPosition(), heldBody);
  ASSERT_TRUE(twinAnim->IsInTransition(0));
  EXPECT_TRUE(anim->IsInTransition(0)) << "its state machine runs on";
  EXPECT_EQ(anim->GetAnimatorTransitionInfo(0).normalizedTime, twinAnim->GetAnimatorTransitionInfo(0).normalizedTime);
  EXPECT_EQ(anim->GetFloat("LeftHandIK"), twinAnim->GetFloat("LeftHandIK")) << "and so do its curves";

  // Brought up to date at once (a crash hands the bones over): the twin's pose, nothing advanced.
  const float progress = anim->GetAnimatorTransitionInfo(0).normalizedTime;
  anim->WritePose();
  EXPECT_EQ(spine->LocalRotation(), twinSpine->LocalRotation());
  EXPECT_EQ(body->LocalPosition(), twinBody->LocalPosition());
  EXPECT_EQ(anim->GetAnimatorTransitionInfo(0).normalizedTime, progress);

  Frames(5);
  anim->culled = false;
  Frames(1);
  EXPECT_EQ(spine->LocalRotation(), twinSpine->LocalRotation()) << "the first frame seen is posed in full";
  EXPECT_EQ(body->LocalPosition(), twinBody->LocalPosition());
}

TEST_F(AnimatorTest, LaterLayerOverridesOnlyWhatItAnimatesByItsWeight) {
  auto c = AnimatorController::Load(engine.assets(), "anim/layered.json");
  ASSERT_TRUE(c) << c.error();
  anim->SetController(c.value());
  ASSERT_EQ(anim->layerCount(), 2);
  Frames(1);
  EXPECT_LT(QuatAngle(spine->LocalRotation(), AngleAxis(15, kForward)), 0.05f);  // half of the upper layer's 30
  EXPECT_NEAR(body->LocalPosition().y, 1.2f, 1e-5f);  // only the base layer moves the body
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(1).IsName("Left"));
}

TEST_F(AnimatorTest, AnimatorFromATemplate) {
  auto r = engine.Instantiate("anim/rig_template.json");
  ASSERT_TRUE(r) << r.error();
  auto* a = r.value()->GetComponent<Animator>();
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->ready());
  a->SetFloat("Lean", -1.0f);
  a->Play("Riding");
  Frames(1);
  EXPECT_LT(QuatAngle(r.value()->Find("Body/Spine")->LocalRotation(), AngleAxis(30, kForward)), 0.05f);
}

}  // namespace
