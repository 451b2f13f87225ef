// Clips and controllers as data: sampling, the length rule, and the load errors that name
// what is wrong.
#include <gtest/gtest.h>

#include "platform/anim/AnimTypes.h"
#include "platform/anim/Animator.h"
#include "platform/core/FieldReader.h"
#include "platform/core/Log.h"
#include "tests/support/EngineFixture.h"

using namespace zel;

namespace {

// Feeds JSON to clips and controllers and checks both what they compute and how they refuse bad
// data. Parse takes text through the same stages for either asset type: read the fields, reject
// unknown ones, then prepare. Two tables pair a broken asset with a fragment of the error it must
// give. The last tests go through the asset loader and the Animator, to see that errors name their
// file and that an animator copes with an unusable controller or an incomplete skeleton.
class AnimAssetTest : public zeltest::EngineTest {
 protected:
  static void SetUpTestSuite() { RegisterAnimTypes(); }
  // Reads a clip or controller from JSON text the way the asset loader does, then prepares it.
  template <class A>
  Result<void> Parse(const std::string& text, A& out) {
    // Malformed JSON throws here instead of returning an error, so the tables hold well-formed
    // text whose content is wrong.
    auto j = nlohmann::json::parse(text);
    FieldReader r(j, true, &engine);
    out.ReflectFields(r);
    // Comes after ReflectFields, once the fields the asset knows have been read. The misspelt
    // "lenght" case depends on this call.
    r.CheckUnknown();
    // Stops before Prepare, so a half-read asset is not prepared and the reader's message is the
    // one reported.
    if (r.failed()) return Error{r.error()};
    return out.Prepare();
  }
};

TEST_F(AnimAssetTest, SamplingInterpolatesAndHoldsTheEnds) {
  AnimationClip clip;
  ASSERT_TRUE(Parse(R"({"loop": false, "tracks": [{"bone": "A",
      "rotation": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 90, 0]}],
      "position": [{"time": 0, "value": [0, 0, 0]}, {"time": 2, "value": [2, 0, 0]}]}]})",
                    clip));
  // The latest key of any track counts: 2 s from the position, not 1 s from the rotation.
  EXPECT_FLOAT_EQ(clip.length, 2.0f);  // 0 means the last key's time
  const BoneTrack& tr = clip.tracks[0];
  struct Case {
    float t, yaw, x;
  };
  const Case cases[] = {
      {-1, 0, 0},   // before the first key
      {0.5f, 45, 0.5f},
      {1, 90, 1},
      {5, 90, 2},   // after the last key
  };
  for (const Case& c : cases) {
    // Compares whole rotations by the angle between them, in degrees, so the sign of a quaternion
    // or a stray tilt needs no separate check.
    EXPECT_NEAR(QuatAngle(tr.SampleRotation(c.t), AngleAxis(c.yaw, kUp)), 0.0f, 0.02f) << c.t;
    EXPECT_NEAR(tr.SamplePosition(c.t).x, c.x, 1e-5f) << c.t;
  }
  // TimeAt takes time in clip lengths: 1.25 x 2 s is 2.5 s, held at 2. With loop on, only the
  // fraction counts, 0.25 x 2 s = 0.5 s.
  EXPECT_FLOAT_EQ(clip.TimeAt(1.25f), 2.0f);  // a clip that does not loop holds its end
  clip.loop = true;
  EXPECT_FLOAT_EQ(clip.TimeAt(1.25f), 0.5f);
}

TEST_F(AnimAssetTest, BadClipsAreRejectedWithTheReason) {
  struct Case {
    const char* json;
    const char* error;
  };
  const Case cases[] = {
      {R"({"tracks": [{"bone": "A", "rotation": [{"time": 1}, {"time": 0.5}]}]})", "increasing time"},
      {R"({"tracks": [{"bone": "A", "position": [{"time": -1}]}]})", "0 or more"},
      {R"({"tracks": [{"bone": "A"}, {"bone": "A"}]})", "two tracks"},
      {R"({"tracks": [{"rotation": [{"time": 0}]}]})", "needs a bone path"},
      {R"({"length": -2})", "length must be 0 or more"},
      {R"({"curves": [{"curve": {"keys": [[0, 1]]}}]})", "needs a parameter name"},
      {R"({"lenght": 1})", "field 'lenght': unknown field"},
      {R"({"tracks": [{"bone": "A", "rotation": [{"time": 0, "value": "up"}]}]})", "tracks[0].rotation[0].value"},
  };
  // Each case gets a fresh clip, so fields read by an earlier one cannot change the outcome. The
  // error is matched as a fragment, which leaves the rest of the wording free.
  for (const Case& c : cases) {
    AnimationClip clip;
    auto r = Parse(c.json, clip);
    ASSERT_FALSE(r) << c.json;
    EXPECT_NE(r.error().find(c.error), std::string::npos) << c.json << " -> " << r.error();
  }
}

TEST_F(AnimAssetTest, BadControllersAreRejectedWithTheReason) {
  // F gives no type and is treated as a float, as the "does not apply to a float" case below
  // relies on.
  const std::string params = R"("parameters": [{"name": "F"}, {"name": "T", "type": "trigger"}, {"name": "I", "type": "int"}])";
  // Wraps the body in a controller with one layer and the three parameters, so a case spells out
  // only the part that is wrong. Transitions from A back to A give a target that exists, leaving
  // the condition as the sole error.
  auto layer = [&](const std::string& layerBody) { return "{" + params + R"(, "layers": [{"name": "Base", )" + layerBody + "}]}"; };
  struct Case {
    // A std::string, because layer returns a temporary that a const char* would outlive.
    std::string json;
    const char* error;
  };
  const Case cases[] = {
      {layer(R"("states": [{"name": "A", "transitions": [{"to": "B", "conditions": [{"parameter": "T"}]}]}])"),
       "no state named 'B'"},
      {layer(R"("states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "Q"}]}]}])"),
       "no parameter named 'Q'"},
      {layer(R"("states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "T", "mode": "greater"}]}]}])"),
       "does not apply to a trigger"},
      {layer(R"("states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "F"}]}]}])"),
       "does not apply to a float"},
      {layer(R"("states": [{"name": "A", "transitions": [{"to": "A"}]}])"), "needs a condition or an exit time"},
      {layer(R"("states": [{"name": "A", "blendParameter": "I", "blend": [{"clip": "anim/idle.json"}]}])"),
       "needs a float parameter"},
      {layer(R"("states": [{"name": "A", "blendParameter": "F", "blend": [{"clip": "anim/idle.json", "threshold": 1}, {"clip": "anim/idle.json", "threshold": 0}]}])"),
       "thresholds must increase"},
      {layer(R"("defaultState": "Z", "states": [{"name": "A"}])"), "no default state named 'Z'"},
      {layer(R"("states": [{"name": "A"}, {"name": "A"}])"), "state 'A' is declared twice"},
      {layer(R"("states": [])"), "needs at least one state"},
      {layer(R"("states": [{"name": "A", "clip": "anim/missing.json"}])"), "file not found: anim/missing.json"},
      {R"({"parameters": [{"name": "X", "type": "vector"}], "layers": [{"states": [{"name": "A"}]}]})", "not float, int, bool or trigger"},
      {R"({"parameters": [{"name": "X"}, {"name": "X"}], "layers": [{"states": [{"name": "A"}]}]})", "declared twice"},
      {R"({"parameters": []})", "at least one layer"},
  };
  for (const Case& c : cases) {
    AnimatorController ctrl;
    auto r = Parse(c.json, ctrl);
    ASSERT_FALSE(r) << c.json;
    EXPECT_NE(r.error().find(c.error), std::string::npos) << c.json << " -> " << r.error();
  }
}

TEST_F(AnimAssetTest, LoadingAFileNamesTheFile) {
  auto bad = AnimationClip::Load(engine.assets(), "anim/bad_clip.json");
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().find("anim/bad_clip.json"), std::string::npos) << bad.error();
  EXPECT_NE(bad.error().find("increasing time"), std::string::npos) << bad.error();
  auto good = AnimatorController::Load(engine.assets(), "anim/rider_test.json");
  ASSERT_TRUE(good) << good.error();
  // Load yields a pointer, so equality here means the same object is shared, not merely equal
  // content.
  EXPECT_EQ(AnimatorController::Load(engine.assets(), "anim/rider_test.json").value(), good.value());  // cached
}

TEST_F(AnimAssetTest, AnimatorWithAnInvalidControllerStaysInertAndSaysWhy) {
  AnimatorController ctrl;
  // The exit time satisfies the rule that a transition needs a condition or an exit time, so the
  // missing state B is what fails.
  auto parsed = Parse(R"({"layers": [{"states": [{"name": "A", "transitions": [{"to": "B", "hasExitTime": true}]}]}]})", ctrl);
  ASSERT_FALSE(parsed);
  // Must exist before SetController, which is where the complaint is logged.
  LogCapture log;
  auto* a = engine.CreateNode("R")->AddComponent<Animator>();
  a->SetController(&ctrl);
  EXPECT_FALSE(a->ready());
  EXPECT_TRUE(log.Contains("inválido"));
  // Setters, a simulation step and queries must all be harmless without a usable controller; the
  // queries answer false or zero.
  a->SetFloat("Lean", 1);
  engine.Simulate(0.1f);
  EXPECT_FALSE(a->IsInTransition(0));
  EXPECT_EQ(a->GetAnimatorTransitionInfo(0).normalizedTime, 0.0f);
  EXPECT_EQ(a->layerCount(), 0);
}

TEST_F(AnimAssetTest, MissingBoneIsReportedAndTheRestStillPlays) {
  LogCapture log;
  auto c = AnimatorController::Load(engine.assets(), "anim/rider_test.json");
  ASSERT_TRUE(c);
  Node* r = engine.CreateNode("NoSpine");
  // The skeleton has Body but no Spine, so the controller's track for Body/Spine finds no bone.
  r->CreateChild("Body");
  auto* a = r->AddComponent<Animator>();
  a->SetController(c.value());
  EXPECT_TRUE(log.Contains("osso 'Body/Spine'"));
  a->Play("Riding");
  engine.Frame(0.01f);
  // Body was given no position of its own, so the height can only come from the clip. Lean is left
  // at 0, where the Riding blend plays its centre clip alone.
  EXPECT_NEAR(r->Find("Body")->LocalPosition().y, 1.2f, 1e-5f);  // the centre clip's body height
}

}  // namespace
