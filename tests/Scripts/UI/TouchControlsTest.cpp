// The ride screen's touch widgets with pointers routed by the interface: hold buttons, the
// look area and the trick button's tap classification.
#include <vector>

#include "Scripts/GameTypes.h"
#include "Scripts/UI/TouchUI.h"
#include "Scripts/UI/TrickBtn.h"
#include "Scripts/UI/ZelButton.h"
#include "Scripts/UI/ZelDualButton.h"
#include "platform/core/Node.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/EngineFixture.h"

namespace zeltest {
namespace {

using zel::PointerPhase;
using zel::Vec2;

class TouchControlsTest : public EngineTest {
 protected:
  void SetUp() override {
    Zelvarra::RegisterGameTypes();
    ui().SetScreen({1920, 1080});
    canvas = engine.CreateNode("Canvas");
    canvas->AddComponent<zel::Canvas>();
  }
  zel::UiSystem& ui() { return engine.GetSystem<zel::UiSystem>(); }
  /// A 200 x 200 element centred at `centre` (pixels = canvas units here).
  template <class T>
  T* Widget(const char* name, Vec2 centre) {
    zel::Node* n = engine.CreateNode(name, canvas);
    auto* r = n->AddComponent<zel::UiRect>();
    r->anchorMin = r->anchorMax = {0, 0};
    r->anchoredPosition = centre;
    r->sizeDelta = {200, 200};
    n->AddComponent<zel::UiImage>();
    return n->AddComponent<T>();
  }
  void Ptr(int id, PointerPhase ph, Vec2 p) { ui().InjectPointer(id, ph, p); }
  zel::Node* canvas = nullptr;
};

TEST_F(TouchControlsTest, HoldButtonsStayHeldWhileTheFingerSlidesOff) {
  auto* single = Widget<Zelvarra::ZelButton>("Throttle", {300, 300});
  auto* dual = Widget<Zelvarra::ZelDualButton>("Dual", {700, 300});
  auto check = [&](auto* button, Vec2 at) {
    Ptr(0, PointerPhase::Down, at);
    EXPECT_TRUE(button->pressed);
    Ptr(0, PointerPhase::Move, {1500, 900});  // far off the button
    EXPECT_TRUE(button->pressed);
    Ptr(0, PointerPhase::Up, {1500, 900});
    EXPECT_FALSE(button->pressed);
  };
  check(single, {300, 300});
  check(dual, {700, 300});

  // Two fingers on one button: it lets go with the last of them.
  Ptr(0, PointerPhase::Down, {300, 300});
  Ptr(1, PointerPhase::Down, {320, 310});
  Ptr(0, PointerPhase::Up, {300, 300});
  EXPECT_TRUE(single->pressed);
  Ptr(1, PointerPhase::Up, {320, 310});
  EXPECT_FALSE(single->pressed);

  // A focus loss cancels the press: nothing stays held.
  Ptr(2, PointerPhase::Down, {300, 300});
  ui().CancelAllPointers();
  EXPECT_FALSE(single->pressed);
}

TEST_F(TouchControlsTest, LookAreaStepIsTheMovementOfTheCurrentFrame) {
  auto* look = Widget<Zelvarra::TouchUI>("Look", {960, 540});
  Ptr(0, PointerPhase::Down, {900, 500});
  EXPECT_EQ(look->lastPos, Vec2(900, 500));
  EXPECT_EQ(look->camerax, 0.0f);
  Ptr(0, PointerPhase::Move, {930, 520});
  EXPECT_EQ(look->camerax, 30.0f);
  // The frame reads the step; a finger resting after it turns nothing in the frames that follow
  // (it used to keep the last step, spinning the camera for as long as the finger lay there).
  engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(look->camerax, 0.0f);
  engine.Simulate(0.5f);
  EXPECT_EQ(look->camerax, 0.0f);
  Ptr(0, PointerPhase::Move, {1500, 520});  // off the area: the drag still belongs to it
  EXPECT_EQ(look->camerax, 570.0f);
  // A second finger on the area does not make the step jump between the fingers.
  Ptr(1, PointerPhase::Down, {950, 540});
  Ptr(1, PointerPhase::Move, {960, 540});
  EXPECT_EQ(look->camerax, 570.0f);
  EXPECT_EQ(look->lastPos, Vec2(1500, 520));
  Ptr(1, PointerPhase::Up, {960, 540});
  EXPECT_EQ(look->camerax, 570.0f);
  Ptr(0, PointerPhase::Up, {1490, 520});  // the lift's last step, then the release
  EXPECT_EQ(look->camerax, 0.0f);
}

TEST_F(TouchControlsTest, TrickButtonTellsHoldsFromTaps) {
  auto* trick = Widget<Zelvarra::TrickBtn>("Trick", {300, 300});
  std::vector<std::pair<float, int>> events;
  trick->onPress.Add([&](int v) { events.emplace_back(engine.time.time, v); }, this);
  const float dt = 1.0f / 60.0f;

  struct Case {
    const char* what;
    int taps;    // press-release pairs 0.05 s apart
    bool held;   // the last press is still down when the window ends
    int result;
  };
  const Case cases[] = {
      {"hold", 0, true, 0},
      {"single tap", 1, false, 1},
      {"double tap", 2, false, 2},
      {"triple tap", 3, false, 2},
      {"tap then hold", 1, true, 1},  // the second press is not counted, its release comes late
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    events.clear();
    const float start = engine.time.time;
    for (int i = 0; i < c.taps; ++i) {
      Ptr(0, PointerPhase::Down, {300, 300});
      engine.Simulate(0.05f, dt);
      Ptr(0, PointerPhase::Up, {300, 300});
      engine.Simulate(0.05f, dt);
    }
    if (c.held) Ptr(0, PointerPhase::Down, {300, 300});
    engine.Simulate(0.45f - (engine.time.time - start), dt);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].second, c.result);
    EXPECT_NEAR(events[0].first - start, 0.4f, 1.5f * dt);
    EXPECT_EQ(trick->state, Zelvarra::BtnState::None);
    if (c.held) Ptr(0, PointerPhase::Up, {300, 300});
    EXPECT_EQ(trick->state, Zelvarra::BtnState::None);  // a release after the window changes nothing
    engine.Simulate(0.5f, dt);
    EXPECT_EQ(events.size(), 1u);
  }

  // Pressed again right after an event: a new window.
  events.clear();
  Ptr(0, PointerPhase::Down, {300, 300});
  Ptr(0, PointerPhase::Up, {300, 300});
  engine.Simulate(0.42f, dt);
  Ptr(0, PointerPhase::Down, {300, 300});
  engine.Simulate(0.42f, dt);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].second, 1);
  EXPECT_EQ(events[1].second, 0);

  // With nobody listening the window still closes.
  trick->onPress.RemoveOwner(this);
  Ptr(0, PointerPhase::Up, {300, 300});
  Ptr(0, PointerPhase::Down, {300, 300});
  EXPECT_EQ(trick->state, Zelvarra::BtnState::Holding);
  engine.Simulate(0.45f, dt);
  EXPECT_EQ(trick->state, Zelvarra::BtnState::None);
}

}  // namespace
}  // namespace zeltest
