// Templates and scenes as data: nesting, overrides, references and strict errors.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeRegistry.h"
#include "tests/support/EngineFixture.h"

using namespace zel;

namespace {

// A record nested inside a component: it lists its own fields, so a template can fill `point` and
// `dir` one level below `TestProbe::sub`.
struct SubRecord {
  Vec3 point{0};
  Quat dir{1, 0, 0, 0};
  ZEL_FIELDS(point, dir)
};

// Carries one field of each kind the templates here set: numbers, flag, text, colour, curve,
// nested record, list, and references to a node and to a component. A name in a template that
// matches no listed field is an error, as the "sped" case below shows.
class TestProbe : public Behaviour {
 public:
  float speed = 0.5f;
  int count = 0;
  bool flag = false;
  std::string label;
  Color tint;
  Curve curve;
  SubRecord sub;
  std::vector<float> list;
  // Both references are authored as paths. `target` takes the node found there, `other` the
  // TestProbe on that node, so a path to a node without that component has to fail.
  Node* target = nullptr;
  TestProbe* other = nullptr;
  ZEL_FIELDS(speed, count, flag, label, tint, curve, sub, list, target, other)

  int createdSeen = 0;
  // Records whether references were already set when creation ran: 1 for a set target, -1 for a
  // null one, while 0 means OnCreate never ran.
  void OnCreate() override { createdSeen = target ? 1 : -1; }
};

class TemplateTest : public zeltest::EngineTest {
 protected:
  // Runs once before the first test of the suite. The type name must be registered before a
  // template using it loads, otherwise the load fails with "unknown component type".
  static void SetUpTestSuite() { TypeRegistry::Register<TestProbe>("TestProbe"); }
};

TEST_F(TemplateTest, NestedTemplateWithOverridesAndReferences) {
  auto r = engine.Instantiate("templates/probe_model.json");
  ASSERT_TRUE(r) << r.error();
  Node* model = r.value();
  EXPECT_EQ(model->name, "Model");
  auto* p = model->GetComponent<TestProbe>();
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->speed, 3.0f);  // override of the base's 1.5
  EXPECT_EQ(p->count, 7);
  EXPECT_FLOAT_EQ(p->tint.r, 1.0f);
  EXPECT_FLOAT_EQ(p->tint.g, 0.0f);
  EXPECT_FLOAT_EQ(p->curve.Evaluate(5), 50.0f);
  EXPECT_EQ(p->list, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(p->sub.point, Vec3(1, 2, 3));
  // Turning the forward vector by the loaded rotation must land it on +x. Checking the turned
  // vector leaves the quaternion's sign free, since q and -q are the same rotation.
  EXPECT_NEAR((p->sub.dir * kForward).x, 1.0f, 1e-5f);
  EXPECT_EQ(p->target, model->Find("Wheel/Mesh"));
  EXPECT_EQ(p->other, model->Find("Wheel")->GetComponent<TestProbe>());
  EXPECT_EQ(p->createdSeen, 1);  // references are set before OnCreate
  EXPECT_NEAR(model->Find("Wheel")->LocalPosition().z, 0.8f, 1e-6f);
  EXPECT_NE(model->Find("Wheel/Spokes"), nullptr);
  // The nested rider resolves its paths from its own root; ".." reaches the bike.
  Node* rider = model->Find("Rider");
  // Stops the test here on null, because the lines below dereference the node.
  ASSERT_NE(rider, nullptr);
  auto* rp = rider->GetComponent<TestProbe>();
  EXPECT_EQ(rp->target, rider->Find("Head"));
  EXPECT_EQ(rp->other, p);
  // Unset fields keep the constructor defaults.
  EXPECT_FALSE(p->flag);
}

// Each broken template must fail with a message holding every listed fragment, so whoever edits
// the data can find the spot. The fragments are searched for separately, which leaves the rest of
// the wording free to change.
TEST_F(TemplateTest, LoadErrorsNameFileNodeAndField) {
  struct Case { const char* file; std::vector<std::string> mustContain; } cases[] = {
      {"templates/bad_ref.json", {"bad_ref.json", "node 'Bad'", "target", "missing reference 'Nowhere'"}},
      {"templates/bad_field.json", {"bad_field.json", "Bad/Kid", "sped", "unknown field"}},
      {"templates/bad_type.json", {"bad_type.json", "count", "whole number"}},
      {"templates/bad_component.json", {"unknown component type 'NoSuchThing'"}},
      {"templates/bad_component_ref.json", {"other", "lacks the referenced component"}},
      {"templates/loop_a.json", {"nested too deep"}},
      {"templates/missing.json", {"not found"}},
  };
  for (auto& c : cases) {
    // Counted anew before each load, so the check after the failure compares against this case
    // alone and would notice a half-built root left in the scene.
    size_t roots = engine.scenes().ActiveOrDefault()->RootCount();
    auto r = engine.Instantiate(c.file);
    ASSERT_FALSE(r) << c.file;
    for (auto& s : c.mustContain) EXPECT_NE(r.error().find(s), std::string::npos) << c.file << ": " << r.error();
    EXPECT_EQ(engine.scenes().ActiveOrDefault()->RootCount(), roots) << "a failed load leaves nothing behind";
  }
}

TEST_F(TemplateTest, ScenesReplaceAdditiveActiveAndKeptAlive) {
  auto& sm = engine.scenes();
  // The replacing load further down asks for index 1, so this pins that index to SCENE_B first.
  EXPECT_EQ(sm.BuildIndexOf("SCENE_B"), 1);
  auto a = sm.LoadSceneNow("SCENE_A");
  ASSERT_TRUE(a) << a.error();
  EXPECT_EQ(sm.ActiveScene()->name(), "SCENE_A");
  EXPECT_DOUBLE_EQ(sm.ActiveScene()->settings["fog"].get<double>(), 0.01);
  // "/" references reach another root of the same scene.
  auto* hub = a.value()->Find("Hub")->GetComponent<TestProbe>();
  EXPECT_EQ(hub->target, a.value()->Find("Panel/Button"));
  Node* keeper = engine.CreateNode("Keeper");
  // The node was created while SCENE_A was active and would go away with it. Keeping it alive puts
  // it in the scene named "KeepAlive", which replacing loads leave in place.
  sm.KeepAlive(keeper);

  auto b = sm.LoadSceneNow("SCENE_B", LoadMode::Additive);
  ASSERT_TRUE(b) << b.error();
  EXPECT_EQ(sm.ActiveScene()->name(), "SCENE_A");  // additive keeps the active scene
  EXPECT_NE(sm.GetScene("SCENE_A"), nullptr);
  EXPECT_NE(sm.GetScene("SCENE_B")->Find("Bike/Wheel"), nullptr);

  // No mode is given, so this replaces: SCENE_A goes, and SCENE_B, until now only an additive
  // guest, becomes the active scene.
  sm.LoadScene(1);  // replacing, outside a frame: at once
  EXPECT_EQ(sm.GetScene("SCENE_A"), nullptr);
  EXPECT_EQ(sm.ActiveScene()->name(), "SCENE_B");
  EXPECT_EQ(sm.GetScene("KeepAlive")->Find("Keeper"), keeper);  // survived both loads
  // New nodes go to the active scene.
  EXPECT_EQ(engine.CreateNode("fresh")->scene(), sm.ActiveScene());
}

// KeepAlive always outlives a replacing load, so it must not be picked as the active scene when
// nothing else is left. New nodes would then land in it and never be unloaded.
TEST_F(TemplateTest, FailedLoadsNeverMakeTheKeptAliveSceneActive) {
  auto& sm = engine.scenes();
  // Kept alive first, so it is the first scene of the list.
  sm.KeepAlive(engine.CreateNode("Keeper"));
  ASSERT_TRUE(sm.LoadSceneNow("SCENE_A"));
  // The builder fails after the scene has been found, unlike "NOPE", which fails at the lookup.
  // That difference decides whether a replacing load has already unloaded the old scenes.
  sm.RegisterScene("BROKEN", [](Engine&, Scene&) -> Result<void> { return Error{"broken on purpose"}; });
  // The rows run in order on the same scene manager. The last one unloads SCENE_A, so a row
  // expecting SCENE_A to stay active has to come before it.
  struct Case {
    const char* name;
    LoadMode mode;
    const char* activeAfter;  // "" none
  } cases[] = {
      {"NOPE", LoadMode::Single, "SCENE_A"},      // not there: nothing unloaded
      {"NOPE", LoadMode::Additive, "SCENE_A"},
      {"BROKEN", LoadMode::Additive, "SCENE_A"},  // fails while building: the active one stays
      {"BROKEN", LoadMode::Single, ""},           // fails after unloading: none active, not KeepAlive
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.mode == LoadMode::Single ? " single" : " additive"));
    EXPECT_FALSE(sm.LoadSceneNow(c.name, c.mode));
    Scene* active = sm.ActiveScene();
    // The active scene may be null after a failed replacing load; it is compared as "", which is
    // how the table writes "none".
    EXPECT_EQ(active ? active->name() : "", c.activeAfter);
  }
  // What is made next goes into a scene that the next load unloads.
  Node* fresh = engine.CreateNode("fresh");
  // No scene is active at this point, yet the node still needs one. Any but KeepAlive will do, and
  // the load of SCENE_B then removes the node while Keeper stays.
  EXPECT_NE(fresh->scene()->name(), "KeepAlive");
  ASSERT_TRUE(sm.LoadSceneNow("SCENE_B"));
  EXPECT_EQ(sm.GetScene("KeepAlive")->Find("fresh"), nullptr);
  EXPECT_NE(sm.GetScene("KeepAlive")->Find("Keeper"), nullptr);
}

TEST_F(TemplateTest, AsyncLoadReportsProgressAndWaitsForActivation) {
  auto& sm = engine.scenes();
  auto op = sm.LoadSceneAsync("SCENE_A", LoadMode::Additive);
  // Set before any frame runs, so the load cannot finish before the test has seen it waiting.
  op->allowSceneActivation = false;
  std::vector<float> progress;
  for (int i = 0; i < 4; ++i) {
    engine.Frame(0.016f);
    progress.push_back(op->progress);
  }
  EXPECT_FALSE(op->isDone);
  // While activation is held back, progress stops at 0.9 and `isDone` stays false. A caller that
  // waits for 1.0 before allowing activation would wait forever.
  EXPECT_FLOAT_EQ(progress.back(), 0.9f);
  // Equal neighbours count as sorted: progress may stand still between frames but must not go
  // back.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  op->allowSceneActivation = true;
  engine.Frame(0.016f);
  engine.Frame(0.016f);
  EXPECT_TRUE(op->isDone);
  EXPECT_NE(sm.GetScene("SCENE_A"), nullptr);
  // An unknown scene still gives an operation to wait on. The failure shows up frames later as
  // `isDone` with a filled `error`, so `isDone` alone does not mean success.
  auto bad = sm.LoadSceneAsync("NO_SUCH_SCENE");
  LogCapture cap;
  for (int i = 0; i < 4; ++i) engine.Frame(0.016f);
  EXPECT_TRUE(bad->isDone);
  EXPECT_FALSE(bad->error.empty());
}

TEST_F(TemplateTest, SceneLoadAskedDuringAFrameHappensAtItsEnd) {
  auto& sm = engine.scenes();
  ASSERT_TRUE(sm.LoadSceneNow("SCENE_A"));
  class Switcher : public Behaviour {
   public:
    // Uses its own node right after asking for the load. Were the old scene unloaded at once, that
    // node would be destroyed while its update is still running.
    void OnUpdate() override { engine().scenes().LoadScene("SCENE_B"); stillHere = node()->scene()->name(); }
    std::string stillHere;
  };
  // The node goes into SCENE_A, the active scene, so the load it asks for destroys it too. The
  // pointer must not be followed after the frame below.
  auto* s = engine.CreateNode("switch")->AddComponent<Switcher>();
  engine.Frame(0.016f);
  EXPECT_EQ(sm.ActiveScene()->name(), "SCENE_B");
  (void)s;  // destroyed with SCENE_A at the end of the frame
}

}  // namespace
