// The showroom as drawn: the menu scene's selection screen shows the stage camera's picture (the
// plinth's orange rim and a bike over it), another bike after a browse, and no stage at all while
// the main menu is up. Set ZEL_GARAGE_SHOTS to a folder to keep the captures.
#include <gtest/gtest.h>

#include <cmath>

#include "Scripts/Garage/Garage.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "tests/support/GameRenderFixture.h"

namespace zeltest {
namespace {

class ShowroomRender : public GameRenderTest<> {
 protected:
  ShowroomRender() : GameRenderTest("ZEL_GARAGE_SHOTS") {}
  Zelvarra::Garage* LoadMenu() {
    engine.GetSystem<zel::Settings>().store().SetInt("adconsent", 1);
    if (!engine.scenes().LoadSceneNow("MENU")) return nullptr;
    for (int i = 0; i < 20; ++i) engine.Frame(1.0f / 60.0f);
    for (zel::Node* r : engine.scenes().GetScene("MENU")->RootNodes())
      if (auto* g = r->GetComponentInChildren<Zelvarra::Garage>(true)) return g;
    return nullptr;
  }
  // Share of pixels of the lower middle of the picture in the rim's orange.
  static float OrangeShare(const zel::Texture& img) {
    int n = 0, orange = 0;
    for (int y = img.height() / 8; y < img.height() / 2; y += 2)
      for (int x = img.width() / 4; x < img.width() * 3 / 4; x += 2, ++n) {
        const zel::Color c = img.GetPixel(x, y);
        orange += c.r > 0.8f && c.g > 0.35f && c.g < 0.6f && c.b < 0.25f;
      }
    return static_cast<float>(orange) / static_cast<float>(n);
  }
  // Mean difference of the middle of two pictures, 0..1.
  static float Difference(const zel::Texture& a, const zel::Texture& b) {
    double sum = 0;
    int n = 0;
    for (int y = a.height() / 3; y < a.height() * 2 / 3; y += 2)
      for (int x = a.width() / 3; x < a.width() * 2 / 3; x += 2, ++n) {
        const zel::Color p = a.GetPixel(x, y), q = b.GetPixel(x, y);
        sum += (std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b)) / 3.0;
      }
    return static_cast<float>(sum / n);
  }
};

TEST_F(ShowroomRender, TheSelectionScreenShowsTheStageAndTheBrowsedBike) {
  Zelvarra::Garage* g = LoadMenu();
  ASSERT_NE(g, nullptr);
  auto menu = Capture("garage_menu.png");
  ASSERT_TRUE(menu);
  EXPECT_LT(OrangeShare(*menu), 0.002f) << "the stage shows through the main menu";

  g->OpenSelection();
  engine.Frame(1.0f / 60.0f);
  auto first = Capture("garage_bike0.png");
  ASSERT_TRUE(first);
  EXPECT_GT(OrangeShare(*first), 0.01f) << "no stage in the selection screen's picture";

  g->MostrarProxima();
  g->MostrarProxima();
  engine.Frame(1.0f / 60.0f);
  auto third = Capture("garage_bike2.png");
  ASSERT_TRUE(third);
  EXPECT_GT(Difference(*first, *third), 0.01f) << "the picture did not change with the bike";
}

}  // namespace
}  // namespace zeltest
