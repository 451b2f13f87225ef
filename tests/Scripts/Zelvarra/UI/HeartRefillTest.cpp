// A whole ride on the real advert service: nine crashes, eight resets empty the hearts, and the
// refill button brings them back through a test-unit advert from the game's own ad server.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Scripts/ZelADs/ZelADs.h"
#include "platform/ads/house/HouseAdView.h"
#include "platform/ads/house/HouseRewardedAd.h"
#include "platform/ui/UiButton.h"
#include "tests/Scripts/Zelvarra/UI/RideSceneFixture.h"

namespace zeltest {
namespace {

TEST_F(RideSceneTest, NineCrashesEmptyTheHeartsAndATestAdvertRefillsThem) {
  auto* ads = Zelvarra::ZelADs::Instance;
  ASSERT_NE(ads, nullptr);
  ads->SetDEVDevice();  // the test unit: a one-second advert
  std::vector<int> codes;
  ads->onReward.Add([&](int c) { codes.push_back(c); });
  for (int crash = 1; crash <= 8; ++crash) {
    SCOPED_TRACE(crash);
    CrashAndWait();
    Tap(fm->resetButton);
    SettleReset();
    ASSERT_FALSE(bike->crashed);
    EXPECT_EQ(fm->fallcount, 8 - crash);
  }
  CrashAndWait();
  EXPECT_EQ(fm->fallcount, 0);
  EXPECT_FALSE(fm->resetButton->node()->ActiveInHierarchy());
  Tap(fm->refillButton);
  EXPECT_FALSE(FallScreenShown());
  // The advert comes over loopback HTTP from the server's thread: bounded wait, the engine runs on.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (codes.empty() && std::chrono::steady_clock::now() < limit) {
    Frames(1);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_EQ(codes, std::vector<int>{0});
  auto* ad = dynamic_cast<zel::HouseRewardedAd*>(ads->_rewardedAd.get());
  ASSERT_NE(ad, nullptr);
  ASSERT_NE(ad->view(), nullptr);
  EXPECT_TRUE(ad->test());
  Frames(70);  // past the one-second countdown
  EXPECT_EQ(codes, (std::vector<int>{0, 2}));
  Tap(ad->view()->closeButton);
  EXPECT_EQ(codes, (std::vector<int>{0, 2, 1}));
  EXPECT_TRUE(FallScreenShown());
  EXPECT_EQ(fm->fallcount, 8);
  EXPECT_EQ(fm->count->text, "8");
  Tap(fm->resetButton);
  SettleReset();
  EXPECT_FALSE(bike->crashed);
  EXPECT_EQ(fm->fallcount, 7);
  ads->onReward.Clear();
}

}  // namespace
}  // namespace zeltest
