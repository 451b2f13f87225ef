// The frame loop: callback order, fixed steps, routines and deferred destruction.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "tests/support/EngineFixture.h"

using namespace zel;

namespace {

// Points at the running fixture's log and is null outside a fixture's life, when Recorder writes
// nothing.
std::vector<std::string>* gLog = nullptr;

class Recorder : public Behaviour {
 public:
  std::string tag = "r";
  void Say(const std::string& what) {
    if (gLog) gLog->push_back(tag + ":" + what);
  }
  void OnCreate() override { Say("create"); }
  void OnEnable() override { Say("enable"); }
  void OnStart() override { Say("start"); }
  // Each step overwrites both fields, so after a frame they hold what the last fixed step saw.
  void OnFixedUpdate() override {
    Say("fixed");
    fixedDt = time().deltaTime;
    fixedTimeSeen = time().time;
  }
  void OnUpdate() override { Say("update"); }
  void OnLateUpdate() override { Say("late"); }
  void OnDisable() override { Say("disable"); }
  void OnDestroy() override { Say("destroy"); }
  float fixedDt = 0, fixedTimeSeen = 0;
};

class LoopTest : public zeltest::EngineTest {
 protected:
  LoopTest() { gLog = &log; }
  // Runs before the log member and the base fixture are destroyed, so a callback fired during
  // their teardown finds null instead of a dead vector.
  ~LoopTest() override { gLog = nullptr; }
  std::vector<std::string> log;
};

TEST_F(LoopTest, CallbackOrderAcrossAFrameWithTwoFixedSteps) {
  // On an active node, create and enable run inside AddComponent, while start waits for the first
  // frame.
  auto* r = engine.CreateNode("a")->AddComponent<Recorder>();
  EXPECT_EQ(log, (std::vector<std::string>{"r:create", "r:enable"}));
  log.clear();
  engine.Frame(0.045f);  // 0.045 s holds two fixed steps of 0.02 s
  EXPECT_EQ(log, (std::vector<std::string>{"r:start", "r:fixed", "r:fixed", "r:update", "r:late"}));
  EXPECT_FLOAT_EQ(r->fixedDt, 0.02f);  // the frame time reads as the fixed step inside it
  // The second step reads 2 * 0.02 = 0.04, its own step time, not the 0.045 at which the frame
  // ends.
  EXPECT_NEAR(r->fixedTimeSeen, 0.04f, 1e-6f);
  EXPECT_FLOAT_EQ(engine.time.deltaTime, 0.045f);
  log.clear();
  engine.Frame(0.01f);  // the remainder 0.005 + 0.01 holds no step yet
  EXPECT_EQ(log, (std::vector<std::string>{"r:update", "r:late"}));
  log.clear();
  engine.Frame(0.01f);  // now 0.065 passes 0.06
  EXPECT_EQ(log, (std::vector<std::string>{"r:fixed", "r:update", "r:late"}));
}

TEST_F(LoopTest, InactiveNodesWaitForActivationAndDisableStopsCallbacks) {
  engine.time.fixedDeltaTime = 10.0f;  // no fixed steps in this test
  Node* n = engine.CreateNode("n");
  n->SetActive(false);
  // On an inactive node even OnCreate is held back, so the log stays empty until the node is
  // activated.
  auto* r = n->AddComponent<Recorder>();
  engine.Frame(0.016f);
  EXPECT_TRUE(log.empty());
  n->SetActive(true);
  engine.Frame(0.016f);
  EXPECT_EQ(log, (std::vector<std::string>{"r:create", "r:enable", "r:start", "r:update", "r:late"}));
  log.clear();
  r->SetEnabled(false);
  engine.Frame(0.016f);
  EXPECT_EQ(log, (std::vector<std::string>{"r:disable"}));
}

TEST_F(LoopTest, DestructionIsDeferredSoLoopsReachEveryChild) {
  Node* parent = engine.CreateNode("p");
  for (int i = 0; i < 4; ++i) parent->CreateChild("c" + std::to_string(i))->AddComponent<Recorder>()->tag = "c" + std::to_string(i);
  class Killer : public Behaviour {
   public:
    Node* target = nullptr;
    int seen = 0;
    void OnUpdate() override {
      // The child count is read again on each pass. If Destroy removed a child at once, the
      // indexes would shift: c0 goes, then index 1 is c2, then the loop stops at i = 2 with two
      // children left and seen at 2 instead of 4.
      for (size_t i = 0; i < target->ChildCount(); ++i) {
        engine().Destroy(target->Child(i));
        ++seen;
      }
    }
  };
  auto* k = engine.CreateNode("k")->AddComponent<Killer>();
  k->target = parent;
  log.clear();
  engine.Frame(0.016f);
  EXPECT_EQ(k->seen, 4);
  EXPECT_EQ(parent->ChildCount(), 0u);
  int destroyed = 0;
  // The bool adds 0 or 1, which counts the destroy entries whatever their tag.
  for (auto& l : log) destroyed += l.ends_with(":destroy");
  EXPECT_EQ(destroyed, 4);
}

// Routines that leave a mark at each point they reach, so the tests can read back the order and
// the frame of each resume.
class RoutineUser : public Behaviour {
 public:
  std::vector<std::string> marks;
  Routine Timed() {
    marks.push_back("begin@" + std::to_string(time().frameCount));
    co_await Wait(0.2f);
    marks.push_back("waited");
    waitedAt = time().time;
  }
  Routine Frames() {
    co_await NextFrame();
    marks.push_back("next@" + std::to_string(time().frameCount));
    co_await EndOfFrame();
    marks.push_back("eof@" + std::to_string(time().frameCount));
  }
  Routine Child() {
    co_await NextFrame();
    marks.push_back("child");
  }
  // Awaiting another routine suspends this one until the child has run to its end.
  Routine Parent() {
    co_await Child();
    marks.push_back("parent");
  }
  float waitedAt = -1;
};

TEST_F(LoopTest, WaitCountsGameTime) {
  auto* u = engine.CreateNode("u")->AddComponent<RoutineUser>();
  engine.time.timeScale = 0.5f;  // 0.2 s of game time takes 0.4 s of real time
  // Moves game time to 0.05 before the wait starts, so waitedAt shows that the 0.2 s count from
  // the start of the routine.
  engine.Frame(0.1f);
  u->StartRoutine(u->Timed());
  // 0.35 s real is 0.175 s of game time, short of 0.2, so only the begin mark exists. The next 0.1
  // s brings it to 0.225 and the wait ends.
  engine.Simulate(0.35f, 0.05f);
  EXPECT_EQ(u->marks.size(), 1u);
  engine.Simulate(0.1f, 0.05f);
  ASSERT_EQ(u->marks.size(), 2u);
  EXPECT_GE(u->waitedAt, 0.05f + 0.2f - 1e-4f);
}

TEST_F(LoopTest, NextFrameEndOfFrameAndNestedRoutines) {
  auto* u = engine.CreateNode("u")->AddComponent<RoutineUser>();
  engine.Frame(0.016f);  // frame 1
  u->StartRoutine(u->Frames());
  u->StartRoutine(u->Parent());
  // Both routines wait before their first mark, so starting them records nothing.
  EXPECT_TRUE(u->marks.empty());
  engine.Frame(0.016f);  // frame 2
  // The parent resumes in the same frame in which its child ends, and the end-of-frame wait comes
  // after both.
  EXPECT_EQ(u->marks, (std::vector<std::string>{"next@2", "child", "parent", "eof@2"}));
}

TEST_F(LoopTest, DestroyedOrDeactivatedOwnerStopsItsRoutines) {
  auto* u = engine.CreateNode("u")->AddComponent<RoutineUser>();
  u->StartRoutine(u->Timed());
  auto* v = engine.CreateNode("v")->AddComponent<RoutineUser>();
  v->StartRoutine(v->Timed());
  EXPECT_EQ(engine.RoutineCount(), 2u);
  engine.Destroy(u->node());  // outside a frame: at once
  v->node()->SetActive(false);
  EXPECT_EQ(engine.RoutineCount(), 0u);
  engine.Simulate(1.0f);
  // The one mark is from StartRoutine itself, which runs the body up to its first wait. The wait
  // never completes.
  EXPECT_EQ(v->marks.size(), 1u);
}

TEST_F(LoopTest, DelayedAndRepeatingCalls) {
  auto* u = engine.CreateNode("u")->AddComponent<RoutineUser>();
  int once = 0, repeated = 0;
  u->CallLater(0.5f, [&] { ++once; });
  u->CallRepeating(0.1f, 0.25f, [&] { ++repeated; });
  engine.Simulate(1.0f, 0.01f);  // repeats at 0.1, 0.35, 0.6, 0.85
  EXPECT_EQ(once, 1);
  EXPECT_EQ(repeated, 4);
  u->CancelCalls();
  // Without the cancel, this second would bring further repeats, the first at 1.1.
  engine.Simulate(1.0f, 0.01f);
  EXPECT_EQ(repeated, 4);
}

TEST_F(LoopTest, WaitUntilChecksEveryFrame) {
  auto* u = engine.CreateNode("u")->AddComponent<RoutineUser>();
  bool flag = false, done = false;
  // A coroutine lambda reaches its captures through the closure object, so the closure is kept in
  // a named variable that outlives the routine. A temporary would be gone by the first resume.
  auto r = [&]() -> Routine {
    co_await WaitUntil([&] { return flag; });
    done = true;
  };
  u->StartRoutine(r());
  engine.Simulate(0.1f);
  EXPECT_FALSE(done);
  flag = true;
  engine.Frame(0.016f);
  EXPECT_TRUE(done);
}

// Waits whose predicate captures the routine's own locals, ended in each way a routine ends.
TEST_F(LoopTest, WaitUntilPredicatesOutliveNothingTheyCapture) {
  auto* u = engine.CreateNode("u")->AddComponent<RoutineUser>();
  bool go = false;
  int ended = 0;
  // Runs to its end after the wait.
  auto plain = [&]() -> Routine {
    // Lives in the coroutine frame and is captured by reference, so the predicate must not be
    // called once the routine has ended.
    std::string local = "frame-local";
    co_await WaitUntil([&] { return go && !local.empty(); });
    ++ended;
  };
  // The wait sits in a child routine that ends before its parent.
  auto child = [&]() -> Routine {
    std::vector<int> local{1, 2, 3};
    co_await WaitUntil([&] { return go && local.size() == 3; });
  };
  auto parent = [&]() -> Routine {
    co_await child();
    // Keeps the parent running for another frame after the child's frame and its vector are gone,
    // which would expose a late call of the child's predicate.
    co_await NextFrame();
    ++ended;
  };
  // The predicate itself stops the routine (its owner's routines end while it runs).
  auto* v = engine.CreateNode("v")->AddComponent<RoutineUser>();
  auto selfStop = [&]() -> Routine {
    std::string local = "frame-local";
    co_await WaitUntil([&] {
      // The return below still reads local after this stop, so the coroutine frame has to survive
      // until the predicate returns.
      if (go) v->StopAllRoutines();
      return go && !local.empty();
    });
    ++ended;  // never: stopped first
  };
  // The predicate stops routines listed before it.
  auto stopsOthers = [&]() -> Routine {
    co_await WaitUntil([&] {
      // Shrinks the set of routines while the engine is in the middle of checking them.
      if (go) u->StopAllRoutines();
      return go;
    });
    ++ended;
  };
  u->StartRoutine(plain());
  u->StartRoutine(parent());
  v->StartRoutine(selfStop());
  auto* w = engine.CreateNode("w")->AddComponent<RoutineUser>();
  w->StartRoutine(stopsOthers());
  // With go still false, each predicate is checked and holds its routine back.
  engine.Simulate(0.1f);
  EXPECT_EQ(ended, 0);
  go = true;
  engine.Simulate(0.1f);
  // plain and parent ended or were stopped by stopsOthers in the same pass; stopsOthers ended.
  EXPECT_GE(ended, 1);
  EXPECT_EQ(engine.RoutineCount(), 0u);
  // Frames after every routine ended touch none of their frames.
  engine.Simulate(0.1f);
}

TEST_F(LoopTest, ComponentLookups) {
  Node* root = engine.CreateNode("root");
  Node* a = root->CreateChild("a");
  Node* b = a->CreateChild("b");
  auto* rec = b->AddComponent<Recorder>();
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), rec);
  // The upward search includes the node it starts from, here the one that carries the Recorder.
  EXPECT_EQ(b->GetComponentInParent<Recorder>(), rec);
  EXPECT_EQ(root->Find("a/b"), b);
  EXPECT_EQ(b->Find("../.."), root);
  EXPECT_EQ(root->Find("a/x"), nullptr);
  // Only a is switched off, yet b below it counts as inactive too. Passing true makes the search
  // include such nodes.
  a->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), rec);
}

TEST_F(LoopTest, TransformsFollowParents) {
  Node* p = engine.CreateNode("p");
  Node* c = p->CreateChild("c");
  c->SetLocalPosition({0, 0, 2});
  p->SetPosition({1, 0, 0});
  p->SetRotation(AngleAxis(90, kUp));  // forward becomes +x
  // The child's local (0, 0, 2) turns to (2, 0, 0) and the parent's (1, 0, 0) is added, giving (3,
  // 0, 0).
  Vec3 w = c->Position();
  EXPECT_NEAR(w.x, 3.0f, 1e-5f);
  EXPECT_NEAR(w.z, 0.0f, 1e-5f);
  EXPECT_NEAR(c->Forward().x, 1.0f, 1e-5f);
  EXPECT_NEAR(glm::length(p->InverseTransformPoint(w) - Vec3(0, 0, 2)), 0.0f, 1e-5f);
  // Re-parenting keeps the world pose.
  Node* q = engine.CreateNode("q");
  q->SetPosition({5, 5, 5});
  c->SetParent(q, true);
  EXPECT_NEAR(glm::length(c->Position() - w), 0.0f, 1e-4f);
  unsigned v0 = c->TransformVersion();
  // Only the parent moves here, but the child's version must change as well, since its world pose
  // did.
  q->SetPosition({0, 0, 0});
  EXPECT_NE(c->TransformVersion(), v0);
}

}  // namespace

namespace {

// Counts the BeginFrame calls it receives, which shows whether the engine took it into its walk.
struct LateSystem : zel::EngineSystem {
  explicit LateSystem(zel::Engine&) {}
  int frames = 0;
  void BeginFrame(zel::Engine&) override { ++frames; }
};
struct SpawningSystem : zel::EngineSystem {
  explicit SpawningSystem(zel::Engine&) {}
  // The first request creates LateSystem, so the engine's systems grow while their hooks are being
  // called. Later requests return the same one.
  void BeginFrame(zel::Engine& e) override { e.GetSystem<LateSystem>(); }
};

TEST_F(LoopTest, ASystemMadeInsideAnotherSystemsHookJoinsSafely) {
  engine.GetSystem<SpawningSystem>();
  engine.Frame(0.016f);  // LateSystem is created while the hooks are walked
  // The new system may or may not get its hook in the frame that creates it. A second frame
  // guarantees one call either way, hence the check for at least 1.
  engine.Frame(0.016f);
  EXPECT_GE(engine.GetSystem<LateSystem>().frames, 1);
}

}  // namespace
