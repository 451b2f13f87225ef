// The developer code: four right presses switch the service to the test unit for good; a wrong
// one switches the listener off without moving on.
#include <gtest/gtest.h>

#include "Scripts/DEV.h"
#include "Scripts/SaveGame/SettingKeys.h"
#include "platform/device/Settings.h"
#include "platform/ui/UiActions.h"
#include "tests/Scripts/ZelADs/AdServiceFixture.h"

namespace zeltest {
namespace {

TEST_F(AdServiceTest, FourRightPressesSwitchToTheTestUnitAndARightOneAfterAWrongOneDoesNot) {
  Start();
  auto* dev = engine.CreateNode("Dev")->AddComponent<Zelvarra::DEV>();
  dev->seckey = {3, 1, 4, 1};
  Frames(1);
  dev->KeyAdd(3);
  dev->KeyAdd(2);  // wrong
  EXPECT_FALSE(dev->enabled());
  EXPECT_EQ(dev->index, 1);
  EXPECT_EQ(ads->rewarID, "prod-unit");

  auto* dev2 = engine.CreateNode("Dev2")->AddComponent<Zelvarra::DEV>();
  dev2->seckey = {3, 1, 4, 1};
  Frames(1);
  for (int v : {3, 1, 4, 1}) dev2->KeyAdd(v);
  EXPECT_TRUE(Logged("Habilitando modo dev"));
  EXPECT_EQ(ads->rewarID, "test-unit");
  auto& store = engine.GetSystem<zel::Settings>().store();
  EXPECT_EQ(store.GetInt(Zelvarra::SettingKeys::kDevDevice), 1);
  EXPECT_FALSE(store.HasPendingChanges());
  dev2->KeyAdd(3);  // past the code: ignored
  EXPECT_EQ(dev2->index, 4);
}

TEST_F(AdServiceTest, StoredDeveloperModeSwitchesOnAtStartAndBadButtonValuesAreIgnored) {
  engine.GetSystem<zel::Settings>().store().SetInt(Zelvarra::SettingKeys::kDevDevice, 1);
  Start();
  auto* node = engine.CreateNode("Dev");
  auto* dev = node->AddComponent<Zelvarra::DEV>();
  dev->seckey = {3, 1, 4, 1};
  Frames(1);
  EXPECT_EQ(ads->rewarID, "test-unit");
  // A button authored with a value that is not a number changes nothing.
  std::vector<zel::UiCall> calls{{node, "DEV.KeyAdd", "3x"}};
  zel::UiActions::Invoke(calls, {});
  EXPECT_EQ(dev->index, 0);
  EXPECT_TRUE(dev->enabled());
  calls[0].arg = "3";
  zel::UiActions::Invoke(calls, {});
  EXPECT_EQ(dev->index, 1);
}

}  // namespace
}  // namespace zeltest
