// The pause menu and the options screen drawn over the ride by the real renderer (offscreen
// software GL). Set ZEL_PAUSE_SHOTS to a folder to keep the pictures for a look by eye.
#include <gtest/gtest.h>


#include "Scripts/GameTypes.h"
#include "Scripts/Multiplayer/New/RideSceneTypes.h"
#include "Scripts/UI/Opcoes.h"
#include "Scripts/UI/OpcoesAplicar.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/device/Settings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/GameRenderFixture.h"

namespace zeltest {
namespace {

class PauseMenuRender : public GameRenderTest<> {
 protected:
  PauseMenuRender() : GameRenderTest("ZEL_PAUSE_SHOTS") {}
};

TEST_F(PauseMenuRender, PauseMenuAndOptionsDrawOverTheRide) {
  engine.GetSystem<zel::UiSystem>().SetScreen(rs.ScreenSize());
  engine.GetSystem<zel::Settings>().store().SetInt("adconsent", 1);  // no consent form over the ride
  auto game = engine.scenes().LoadSceneNow("GAME");
  ASSERT_TRUE(game) << game.error();
  auto map = engine.scenes().LoadSceneNow("MAP1", zel::LoadMode::Additive);
  ASSERT_TRUE(map) << map.error();
  engine.scenes().SetActiveScene(map.value());
  Zelvarra::OpcoesAplicar* app = nullptr;
  for (zel::Node* root : game.value()->RootNodes())
    if (auto* a = root->GetComponent<Zelvarra::OpcoesAplicar>()) app = a;
  ASSERT_NE(app, nullptr);
  for (int i = 0; i < 30; ++i) engine.Frame(1.0f / 60.0f);
  auto ride = Capture("ride.png");
  app->PauseGame();
  auto paused = Capture("pause_menu.png");
  app->opcoes->node()->SetActive(true);
  app->pausePanel->SetActive(false);
  auto options = Capture("options.png");
  ASSERT_TRUE(ride && paused && options);
  // The middle of the screen: the ride, then the menu's dark panel over it.
  auto px = [](const zel::Texture& im, int x, int y) { return im.GetPixel(x, y); };
  const zel::Color panel = px(*paused, 480, 270);
  EXPECT_LT(panel.r + panel.g + panel.b, 1.2f);
  EXPECT_LT(panel.r, panel.b);  // the panel's blue-grey
  // The options panel is wider than the pause menu's: its edge region differs from the ride's dimmed view.
  const zel::Color optEdge = px(*options, 480 - 300, 270);
  const zel::Color pauseEdge = px(*paused, 480 - 300, 270);
  EXPECT_GT(std::abs(optEdge.b - pauseEdge.b) + std::abs(optEdge.r - pauseEdge.r), 0.02f);
}

}  // namespace
}  // namespace zeltest
