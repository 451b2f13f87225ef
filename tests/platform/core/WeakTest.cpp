// Weak handles read as null once their target is destroyed, however it goes, and never as the
// object that takes its place in memory.
#include <gtest/gtest.h>

#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Template.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/Weak.h"
#include "tests/support/EngineFixture.h"

namespace zeltest {
namespace {

// Holds one weak handle to a node and one to a component. Both are listed as fields, so templates
// can set them by path just like raw pointers.
struct Holder : zel::Behaviour {
  zel::Weak<zel::Node> target;
  zel::Weak<Holder> peer;
  ZEL_FIELDS(target, peer)
};

class WeakTest : public EngineTest {
 protected:
  // Runs before each test, so the same type is registered under the same name more than once when
  // the tests share a process.
  void SetUp() override { zel::TypeRegistry::Register<Holder>("WeakTestHolder"); }
};

TEST_F(WeakTest, ReadsNullAfterEveryKindOfDestructionEvenWhenTheAddressIsReused) {
  // The ways an object can go: by either destroy call on its node, by removing the component
  // alone, or along with its parent.
  enum class How { Deferred, Immediate, Component, Parent };
  for (How how : {How::Deferred, How::Immediate, How::Component, How::Parent}) {
    SCOPED_TRACE(static_cast<int>(how));
    zel::Node* parent = engine.CreateNode("Parent");
    zel::Node* n = parent->CreateChild("N");
    auto* h = n->AddComponent<Holder>();
    zel::Weak<zel::Node> wn = n;
    zel::Weak<Holder> wh = h;
    ASSERT_EQ(wn.get(), n);
    ASSERT_EQ(wh.get(), h);
    switch (how) {
      case How::Deferred:
        engine.Destroy(n);  // outside a frame: at once
        break;
      case How::Immediate: engine.DestroyImmediate(n); break;
      // Only the component goes here and its node lives on, which is why the checks on `wn` below
      // leave this case out.
      case How::Component: engine.Destroy(h); break;
      case How::Parent: engine.DestroyImmediate(parent); break;
    }
    EXPECT_EQ(wh.get(), nullptr);
    EXPECT_TRUE(wh.expired());
    if (how != How::Component) EXPECT_EQ(wn.get(), nullptr);
    // New objects of the same types, likely in the freed blocks.
    zel::Node* again = engine.CreateNode("Again");
    auto* h2 = again->AddComponent<Holder>();
    // A handle that compared addresses alone would come back to life if the new Holder landed in
    // the old one's memory.
    EXPECT_NE(wh.get(), h2);
    EXPECT_EQ(wh.get(), nullptr);
    if (how != How::Component) EXPECT_NE(wn.get(), again);
    engine.DestroyImmediate(again);
    // In the Parent case the parent is already destroyed, and destroying it again would use a
    // dangling pointer.
    if (how != How::Parent) engine.DestroyImmediate(parent);
  }
  zel::Weak<zel::Node> none;
  EXPECT_EQ(none.get(), nullptr);
  // `get()` gives null for both an unset and a lost handle; `expired()` tells them apart, being
  // true only for one that once had a target.
  EXPECT_FALSE(none.expired()) << "never set is not destroyed";
}

TEST_F(WeakTest, DestroyInAFrameTakesEffectAtItsEnd) {
  zel::Node* n = engine.CreateNode("N");
  auto* h = engine.CreateNode("Watcher")->AddComponent<Holder>();
  h->target = n;
  struct Killer : zel::Behaviour {
    zel::Node* victim = nullptr;
    bool seenDuringFrame = false;
    Holder* watcher = nullptr;
    void OnUpdate() override {
      // The victim is cleared after the first kill, so later updates return here instead of
      // destroying it twice.
      if (!victim) return;
      engine().Destroy(victim);
      // Read right after the destroy call, inside the same update: the handle must still give the
      // victim, as it stays whole until the frame ends.
      seenDuringFrame = watcher->target.get() == victim;
      victim = nullptr;
    }
  };
  auto* k = engine.CreateNode("Killer")->AddComponent<Killer>();
  k->victim = n;
  k->watcher = h;
  // One frame covers both halves: the kill asked for in the update and the actual destruction at
  // the frame's end.
  engine.Frame(0.02f);
  EXPECT_TRUE(k->seenDuringFrame) << "destruction is deferred to the end of the frame";
  EXPECT_EQ(h->target.get(), nullptr);
}

TEST_F(WeakTest, TemplatesAuthorHandlesAsPaths) {
  // Both fields hold the same path "B"; the type of the field decides what it becomes, the node
  // itself for `target` and the Holder on it for `peer`.
  nlohmann::json roots = nlohmann::json::parse(R"([
    { "name": "A", "components": [ { "type": "WeakTestHolder", "target": "B", "peer": "B" } ],
      "children": [ { "name": "B", "components": [ { "type": "WeakTestHolder" } ] } ] } ])");
  auto made = zel::TemplateLoader(engine).InstantiateRoots(roots, "inline.json", engine.scenes().ActiveOrDefault());
  ASSERT_TRUE(made) << made.error();
  zel::Node* a = made.value()[0];
  auto* h = a->GetComponent<Holder>();
  zel::Node* b = a->Find("B");
  EXPECT_EQ(h->target.get(), b);
  EXPECT_EQ(h->peer.get(), b->GetComponent<Holder>());
  // Only the child goes. Its parent and the Holder there live on, so their handles can be read
  // afterwards.
  engine.DestroyImmediate(b);
  EXPECT_EQ(h->target.get(), nullptr);
  EXPECT_EQ(h->peer.get(), nullptr);
}

}  // namespace
}  // namespace zeltest
