// The ride's buttons drawn by the real renderer (offscreen software GL) over the flat white test
// map, with and without a touch screen, and the fall screen at zero hearts. Set ZEL_CONTROLS_SHOTS to a folder to keep the pictures.
#include <gtest/gtest.h>

#include <string>

#include "Scripts/GameTypes.h"
#include "Scripts/Multiplayer/New/RideSceneTypes.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "Scripts/Zelvarra/UI/FallManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/GameRenderFixture.h"

namespace zeltest {
namespace {

class RideControlsRender : public GameRenderTest<::testing::TestWithParam<bool>> {
 protected:
  RideControlsRender() : GameRenderTest("ZEL_CONTROLS_SHOTS") {
    engine.GetSystem<zel::Settings>().store().SetInt("adconsent", 1);  // no consent form over the ride
  }
  /// Brightest and darkest grey inside a control's rectangle (screen pixels, y up).
  static std::pair<float, float> Range(const zel::Texture& im, const zel::Node* n, float fromY = 0, float toY = 1) {
    const auto r = n->GetComponent<zel::UiRect>()->ScreenRect();
    float hi = 0, lo = 1;
    for (int y = static_cast<int>(r.y + r.h * fromY); y < static_cast<int>(r.y + r.h * toY); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) {
        const zel::Color c = im.GetPixel(x, y);
        const float g = (c.r + c.g + c.b) / 3;
        hi = std::max(hi, g);
        lo = std::min(lo, g);
      }
    return {hi, lo};
  }
};

TEST_P(RideControlsRender, IconsReadOnAWhiteSceneAndKeycapsShowOnlyWithoutATouchScreen) {
  const bool touch = GetParam();
  engine.GetSystem<zel::Device>().overrideTouch = touch;
  engine.GetSystem<zel::UiSystem>().SetScreen(rs.ScreenSize());
  auto game = engine.scenes().LoadSceneNow("GAME");
  ASSERT_TRUE(game) << game.error();
  auto map = engine.scenes().LoadSceneNow("MAP_TEST", zel::LoadMode::Additive);
  ASSERT_TRUE(map) << map.error();
  engine.scenes().SetActiveScene(map.value());
  for (int i = 0; i < 30; ++i) engine.Frame(1.0f / 60.0f);
  auto shot = Capture(touch ? "controls_touch.png" : "controls_no_touch.png");
  ASSERT_TRUE(shot);
  zel::Node* canvas = Zelvarra::FallManager::Instance->node();
  for (const char* path : {"Safe/Controls/Throttle", "Safe/Controls/Brake", "Safe/Controls/Wheelie", "Safe/Controls/Rev"}) {
    SCOPED_TRACE(path);
    // The joystick scheme of a touch screen shows no wheelie button.
    if (!canvas->Find(path)->ActiveInHierarchy() && touch && std::string(path) == "Safe/Controls/Wheelie") continue;
    zel::Node* icon = canvas->Find(path)->Find("Icon");
    // At the default opacity over the white ground: the rim dark, the core white.
    auto [hi, lo] = Range(*shot, icon);
    EXPECT_GT(hi, 0.85f);
    EXPECT_LT(lo, 0.35f);
    // The keycap's strip below the icon: a dark cap with light letters, or the plain disc.
    auto [capHi, capLo] = Range(*shot, canvas->Find(path), 0.0f, 0.12f);
    if (touch)
      EXPECT_GT(capLo, 0.6f) << "no keycap on a touch screen";
    else
      EXPECT_LT(capLo, 0.35f) << "a keycap";
  }
}

TEST_P(RideControlsRender, TheFallScreenAtZeroHeartsShowsItsWayOut) {
  if (GetParam()) GTEST_SKIP() << "one screen is enough";
  engine.GetSystem<zel::UiSystem>().SetScreen(rs.ScreenSize());
  auto game = engine.scenes().LoadSceneNow("GAME");
  ASSERT_TRUE(game) << game.error();
  auto map = engine.scenes().LoadSceneNow("MAP_TEST", zel::LoadMode::Additive);
  ASSERT_TRUE(map) << map.error();
  engine.scenes().SetActiveScene(map.value());
  for (int i = 0; i < 10; ++i) engine.Frame(1.0f / 60.0f);
  Zelvarra::FallManager* fm = Zelvarra::FallManager::Instance;
  ASSERT_TRUE(fm && fm->player_bike);
  // The last heart spent on a reset, then one more fall.
  fm->fallcount = 1;
  for (int fall = 0; fall < 2; ++fall) {
    fm->player_bike->CrashBike();
    for (int i = 0; i < 7 * 60 && !fm->fallUI->ActiveInHierarchy(); ++i) engine.Frame(1.0f / 60.0f);
    ASSERT_TRUE(fm->fallUI->ActiveInHierarchy());
    if (fall == 0) fm->ResetBike();
    for (int i = 0; i < 30; ++i) engine.Frame(1.0f / 60.0f);
  }
  ASSERT_EQ(fm->fallcount, 0);
  auto shot = Capture("fall_zero_hearts.png");
  ASSERT_TRUE(shot);
  ASSERT_TRUE(fm->restartRideButton->node()->ActiveInHierarchy());
  EXPECT_FALSE(fm->resetButton->node()->ActiveInHierarchy());
  // The button is drawn: its label's light letters on its own colour.
  auto [hi, lo] = Range(*shot, fm->restartRideButton->node());
  EXPECT_GT(hi - lo, 0.4f);
}

INSTANTIATE_TEST_SUITE_P(Screens, RideControlsRender, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "TouchScreen" : "NoTouchScreen"; });

}  // namespace
}  // namespace zeltest
