// The ride screen's speed and gear, from the authored layout, driven by the shared speed event.
#include <gtest/gtest.h>

#include "Scripts/GameData/GameData.h"
#include "Scripts/GameTypes.h"
#include "Scripts/UI/ZelHUD.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiText.h"
#include "tests/support/EngineFixture.h"

namespace zeltest {
namespace {

class ZelHUDTest : public EngineTest {
 protected:
  void SetUp() override {
    Zelvarra::RegisterGameTypes();
    Zelvarra::RegisterGameLoaders(engine);
    zel::Node* canvas = engine.CreateNode("Canvas");
    canvas->AddComponent<zel::Canvas>();
    auto n = engine.Instantiate("ui/hud.json", canvas);
    ASSERT_TRUE(n) << n.error();
    hud = n.value()->GetComponent<Zelvarra::ZelHUD>();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->speed, nullptr);
    ASSERT_NE(hud->gear, nullptr);
    ASSERT_NE(hud->gameData, nullptr);
    gameData = hud->gameData;
    gameData->lastvel = 0;
    engine.Frame(1.0f / 60.0f);
  }
  Zelvarra::ZelHUD* hud = nullptr;
  Zelvarra::GameData* gameData = nullptr;
};

TEST_F(ZelHUDTest, ShowsTheWholeSpeedWithoutSignAndTheGearLabel) {
  EXPECT_EQ(hud->gear->text, "(N)");  // the layout's text before the first event
  struct Case {
    float kmh;
    int gear;
    const char* speed;
    const char* gearText;
  };
  const Case cases[] = {
      {2.9f, 0, "2", "(N)"},  // cut toward zero; gear 0 before the first physics step
      {15.6f, 1, "15", "(1)"},
      {-7.8f, 1, "7", "(1)"},  // reversing
      {98.2f, 4, "98", "(4)"},
      {140.0f, 7, "140", "(7)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kmh);
    gameData->UpdateSpeed(c.kmh, c.gear);
    EXPECT_EQ(hud->speed->text, c.speed);
    EXPECT_EQ(hud->gear->text, c.gearText);
  }
}

TEST_F(ZelHUDTest, GearChangeWithoutAWholeKmhChangeWaitsForTheNextSpeedChange) {
  gameData->UpdateSpeed(40.1f, 2);
  gameData->UpdateSpeed(40.8f, 3);
  EXPECT_EQ(hud->gear->text, "(2)");
  gameData->UpdateSpeed(41.2f, 3);
  EXPECT_EQ(hud->gear->text, "(3)");
  EXPECT_EQ(hud->speed->text, "41");
}

TEST_F(ZelHUDTest, GearPastTheTableKeepsTheLastLabel) {
  gameData->UpdateSpeed(10.0f, 3);
  zel::LogCapture log;
  hud->UpdateUI(11, 8);
  EXPECT_EQ(hud->speed->text, "11");
  EXPECT_EQ(hud->gear->text, "(3)");
  EXPECT_TRUE(log.Contains("Marcha fora da tabela"));
}

TEST_F(ZelHUDTest, DestroyedHudStopsListening) {
  const int listeners = gameData->onSpeedChanged.Count();
  engine.Destroy(hud->node());
  engine.Frame(1.0f / 60.0f);
  EXPECT_EQ(gameData->onSpeedChanged.Count(), listeners - 1);
  gameData->UpdateSpeed(66.0f, 4);  // must not reach the destroyed display
}

}  // namespace
}  // namespace zeltest
