// The challenge panel in the ride's HUD, laid out on screens from 4:3 to 19.5:9: it covers none of
// the speed panel, the view and pause buttons or the first-ride hint.
#include <gtest/gtest.h>

#include <string>

#include "Scripts/GameTypes.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/EngineFixture.h"

namespace zeltest {
namespace {

// Loads the ride scene once per screen shape, runs one frame to lay it out, and compares the
// screen rectangles of the challenge panel and the hint with those of the controls around them.
// The fixture registers the game's types and loaders before any scene is loaded, and supplies the
// overlap test.
class ChallengePanelLayout : public EngineTest {
 protected:
  void SetUp() override {
    Zelvarra::RegisterGameTypes();
    Zelvarra::RegisterGameLoaders(engine);
    engine.GetSystem<zel::Settings>().store().SetInt("adconsent", 1);
  }
  // Strict comparisons let rectangles share an edge: one spanning x 0 to 10 does not overlap one
  // starting at 10.
  static bool Overlap(const zel::Rect2D& a, const zel::Rect2D& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  }
};

TEST_F(ChallengePanelLayout, PanelAndFirstRideHintCoverNoInstrumentOrButtonOnEveryShape) {
  struct Screen {
    zel::Vec2 size;
    zel::Rect2D safe;
  } screens[] = {
      {{1920, 1080}, {0, 0, 1920, 1080}},
      {{1280, 720}, {0, 0, 1280, 720}},
      {{1024, 768}, {0, 0, 1024, 768}},
      {{1024, 768}, {40, 0, 944, 768}},
      {{2340, 1080}, {0, 0, 2340, 1080}},
      {{2340, 1080}, {120, 0, 2100, 1080}},  // a notch on each side
      {{2560, 1080}, {0, 0, 2560, 1080}},
  };
  for (const Screen& s : screens) {
    const zel::Vec2 size = s.size;
    // Some sizes appear twice with different safe areas, so the trace also gives the safe area's
    // left edge to tell a failing shape apart.
    SCOPED_TRACE(std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y)) +
                 ", safe from x " + std::to_string(static_cast<int>(s.safe.x)));
    auto& device = engine.GetSystem<zel::Device>();
    // The interface follows the device's metrics at each frame start, so the overrides have to be
    // set here or the frame below would replace the size. SetScreen puts the size in place already
    // for the scene load.
    device.overrideScreen = size;
    device.overrideSafeArea = s.safe;
    engine.GetSystem<zel::UiSystem>().SetScreen(size);
    auto game = engine.scenes().LoadSceneNow("GAME");
    ASSERT_TRUE(game) << game.error();
    zel::Node* ui = nullptr;
    for (zel::Node* root : game.value()->RootNodes())
      if (root->name == "RideUI") ui = root;
    ASSERT_NE(ui, nullptr);
    zel::Node* panel = ui->Find("Safe/HUD/Challenge");
    zel::Node* hint = ui->Find("SafeTop/Hint");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(hint, nullptr);
    // Both are switched on by hand, so they are laid out together whatever state the scene starts
    // them in.
    panel->SetActive(true);
    hint->SetActive(true);
    // The rectangles are read only after this frame, which brings in the safe area and the two
    // nodes just activated.
    engine.Frame(1.0f / 60.0f);
    const zel::Rect2D box = panel->GetComponent<zel::UiRect>()->ScreenRect();
    EXPECT_GT(box.w, 0.0f);
    EXPECT_GE(box.x, 0.0f);
    EXPECT_LE(box.x + box.w, size.x);
    // The hint is in this list, so the pair is checked here and the panel is left out of the
    // hint's own list below.
    for (const char* other : {"Safe/HUD/Speedometer", "Safe/Controls/View", "SafeTop/PauseButton", "SafeTop/Hint"}) {
      zel::Node* n = ui->Find(other);
      ASSERT_NE(n, nullptr) << other;
      EXPECT_FALSE(Overlap(box, n->GetComponent<zel::UiRect>()->ScreenRect())) << other;
    }
    // The first-ride hint covers no instrument and no button, and stays on the screen.
    const zel::Rect2D tip = hint->GetComponent<zel::UiRect>()->ScreenRect();
    // The hint is held to the safe area, the panel above only to the screen: with 120 px cut from
    // each side of 2340, the hint must lie between x 120 and 2220.
    EXPECT_GE(tip.x, s.safe.x);
    EXPECT_LE(tip.x + tip.w, s.safe.x + s.safe.w);
    for (const char* other : {"Safe/HUD/Speedometer", "Safe/HUD/PitchGauge", "SafeTop/PauseButton", "Safe/Controls/ArrowL",
                              "Safe/Controls/ArrowR", "Safe/Controls/Joystick/Base", "Safe/Controls/Brake", "Safe/Controls/Throttle",
                              "Safe/Controls/Rev", "Safe/Controls/Wheelie", "Safe/Controls/SitStand", "Safe/Controls/Trick",
                              "Safe/Controls/View"}) {
      zel::Node* n = ui->Find(other);
      ASSERT_NE(n, nullptr) << other;
      EXPECT_FALSE(Overlap(tip, n->GetComponent<zel::UiRect>()->ScreenRect())) << "the hint covers " << other;
    }
  }
}

}  // namespace
}  // namespace zeltest
