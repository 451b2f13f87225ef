// The advert service against the real house-ad server inside the process, on 127.0.0.1: a
// watched advert, the server down, a server too slow for the probe, broken adverts, no fill and
// a declined consent. HTTP answers come from another thread: the loops wait for them with a
// bounded wall-clock limit while the engine's clock runs on.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "Scripts/GameTypes.h"
#include "Scripts/ZelADs/ZelADs.h"
#include "platform/ads/AdServices.h"
#include "platform/ads/house/AdServer.h"
#include "platform/ads/house/HouseConsent.h"
#include "platform/ads/house/HouseAdView.h"
#include "platform/ads/house/HouseRewardedAd.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"
#include "platform/http/Http.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiText.h"
#include "tests/support/EngineFixture.h"

namespace zeltest {
namespace {

using Zelvarra::ZelADs;
namespace fs = std::filesystem;

class HouseAds : public EngineTest {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;
  HouseAds() {
    Zelvarra::RegisterGameTypes();
    engine.GetSystem<zel::Device>().overrideInternet = true;
    engine.GetSystem<zel::Device>().overrideLanguage = "en";
    logId = zel::Log::AddListener([this](zel::LogLevel, const std::string& m) { log.push_back(m); });
  }
  ~HouseAds() override { zel::Log::RemoveListener(logId); }

  /// The service from its authored template, with the consent answer given (or none).
  ZelADs* Start(std::optional<int> consent) {
    if (consent) engine.GetSystem<zel::Settings>().store().SetInt("adconsent", *consent);
    auto made = engine.Instantiate("ads/service.json");
    EXPECT_TRUE(made) << made.error();
    ads = made.value()->GetComponent<ZelADs>();
    ads->onReward.Add([this](int c) { codes.push_back(c); });
    return ads;
  }
  /// Runs frames until `done` or 10 s of wall time.
  template <class F>
  bool FramesUntil(F done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      engine.Frame(kDt);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }
  zel::HouseRewardedAd* Advert() const { return dynamic_cast<zel::HouseRewardedAd*>(ads->_rewardedAd.get()); }
  bool Logged(const std::string& line) const {
    for (auto& m : log)
      if (m == line) return true;
    return false;
  }

  ZelADs* ads = nullptr;
  std::vector<int> codes;
  std::vector<std::string> log;
  int logId = 0;
};

TEST_F(HouseAds, AWatchedAdvertGivesZeroTwoOne) {
  Start(1);
  ASSERT_NE(engine.GetSystem<zel::AdServices>().localServer(), nullptr);
  ASSERT_TRUE(FramesUntil([&] { return ZelADs::_isInitialized == std::optional<bool>(true); }));
  ads->LoadRewardedAd();
  ASSERT_TRUE(FramesUntil([&] { return !codes.empty(); })) << "no advert arrived";
  ASSERT_EQ(codes, std::vector<int>{0});
  auto* ad = Advert();
  ASSERT_NE(ad, nullptr);
  ASSERT_NE(ad->view(), nullptr);
  EXPECT_EQ(ad->manifest().title, "Ride the Harpia RR 1000");
  EXPECT_FALSE(ad->test());
  EXPECT_GT(ad->view()->remaining, 4.9f);  // it has run for at most a frame
  EXPECT_LE(ad->view()->remaining, 5.0f);
  // The production unit's countdown: no reward after 4.5 s, the reward by 5.1 s.
  engine.Simulate(4.5f, kDt);
  EXPECT_EQ(codes, std::vector<int>{0});
  EXPECT_EQ(ad->view()->countdown->text, "Reward in 1 s");
  engine.Simulate(0.6f, kDt);
  EXPECT_EQ(codes, (std::vector<int>{0, 2}));
  ad->view()->Close();
  EXPECT_EQ(codes, (std::vector<int>{0, 2, 1}));
  EXPECT_FALSE(ads->blockingads);  // the probe reached the same server
}

TEST_F(HouseAds, TheTestUnitRunsOneSecondAndClosingEarlyEarnsNothing) {
  Start(1);
  ads->rewarID = ads->rewarIDTest;
  ASSERT_TRUE(FramesUntil([&] { return ZelADs::_isInitialized == std::optional<bool>(true); }));
  ads->LoadRewardedAd();
  ASSERT_TRUE(FramesUntil([&] { return !codes.empty(); }));
  ASSERT_NE(Advert(), nullptr) << codes[0];
  EXPECT_TRUE(Advert()->test());
  EXPECT_GT(Advert()->view()->remaining, 0.9f);
  engine.Simulate(0.5f, kDt);
  Advert()->view()->Close();
  engine.Simulate(1.0f, kDt);
  EXPECT_EQ(codes, (std::vector<int>{0, 1}));
}

TEST_F(HouseAds, NoFillAndDeclinedConsentAnswerThree) {
  Start(0);  // declined: the network never starts
  ASSERT_TRUE(FramesUntil([&] { return engine.time.frameCount > 5; }));
  EXPECT_FALSE(ZelADs::_isInitialized.has_value());
  ads->LoadRewardedAd();
  ASSERT_TRUE(FramesUntil([&] { return !codes.empty(); }));
  EXPECT_EQ(codes, std::vector<int>{3});
  EXPECT_TRUE(Logged("Ja viu ad e reiniciou"));
}

TEST_F(HouseAds, AUnitWithoutAdvertIsNoFill) {
  Start(1);
  ads->rewarID = "no-such-unit";
  ASSERT_TRUE(FramesUntil([&] { return ZelADs::_isInitialized == std::optional<bool>(true); }));
  ads->LoadRewardedAd();
  ASSERT_TRUE(FramesUntil([&] { return !codes.empty(); }));
  EXPECT_EQ(codes, std::vector<int>{3});
  EXPECT_TRUE(Logged("ErroDebug = 3"));
}

class BrokenAdverts : public HouseAds {
 protected:
  void SetUp() override {
    dir = fs::path(ZEL_BINARY_DIR) / "test-home" / ("ads-" + std::to_string(::getpid()));
    fs::create_directories(dir / "rewarded");
    fs::create_directories(dir / "images");
    auto write = [&](const fs::path& p, const std::string& s) { std::ofstream(dir / p, std::ios::binary) << s; };
    write("rewarded/not-json.json", "{ \"title\": ");
    write("rewarded/no-image.json", R"({ "title": "T", "text": "X" })");
    write("rewarded/climbs-out.json", R"({ "title": "T", "text": "X", "image": "../../secret" })");
    write("rewarded/broken-picture.json", R"({ "title": "T", "text": "X", "image": "broken" })");
    write("rewarded/missing-picture.json", R"({ "title": "T", "text": "X", "image": "gone" })");
    write("images/broken.png", std::string("\x89PNG\r\n\x1a\n", 8) + "not really a picture");
    zel::AdServerSettings s;
    s.folder = dir.string();
    server = std::make_unique<zel::AdServer>(s);
    auto port = server->Start();
    ASSERT_TRUE(port) << port.error();
  }
  void TearDown() override {
    if (server) server->Stop();
    fs::remove_all(dir);
  }
  fs::path dir;
  std::unique_ptr<zel::AdServer> server;
};

TEST_F(BrokenAdverts, EachEndsLoggedWithoutACodeOrACrash) {
  for (const char* unit : {"not-json", "no-image", "climbs-out", "broken-picture", "missing-picture"}) {
    SCOPED_TRACE(unit);
    log.clear();
    codes.clear();
    if (!ads) {
      engine.GetSystem<zel::Settings>().store().SetInt("adconsent", 1);
      auto made = engine.Instantiate("ads/service.json");
      ASSERT_TRUE(made);
      ads = made.value()->GetComponent<ZelADs>();
      ads->onReward.Add([this](int c) { codes.push_back(c); });
    }
    // Pointed at the broken server after creation: only the loads go there.
    engine.GetSystem<zel::AdServices>().house.servingRoot = server->RootUrl();
    ads->rewarID = unit;
    ASSERT_TRUE(FramesUntil([&] { return ZelADs::_isInitialized == std::optional<bool>(true); }));
    ads->LoadRewardedAd();
    ASSERT_TRUE(FramesUntil([&] {
      for (auto& m : log)
        if (m.rfind("ErroDebug = ", 0) == 0) return true;
      return false;
    }));
    EXPECT_TRUE(Logged("ErroDebug = 0"));
    EXPECT_TRUE(codes.empty());
    EXPECT_EQ(ads->_rewardedAd, nullptr);
  }
}

TEST_F(HouseAds, ServerDownBlocksAdvertsAndALoadEndsInTheLog) {
  // A port that was just free: nothing listens there.
  int port = 0;
  {
    zel::AdServer probe({});
    auto p = probe.Start();
    ASSERT_TRUE(p);
    port = p.value();
  }
  engine.GetSystem<zel::Settings>().store().SetInt("adconsent", 1);
  auto made = engine.Instantiate("ads/service.json");
  ASSERT_TRUE(made);
  ads = made.value()->GetComponent<ZelADs>();
  ads->onReward.Add([this](int c) { codes.push_back(c); });
  const std::string dead = "http://127.0.0.1:" + std::to_string(port) + "/";
  engine.GetSystem<zel::AdServices>().house.servingRoot = dead;
  ASSERT_TRUE(FramesUntil([&] { return ZelADs::_isInitialized == std::optional<bool>(true); }));
  ads->probeUrl = dead;
  ads->LoadRewardedAd();
  ASSERT_TRUE(FramesUntil([&] { return Logged("ErroDebug = 2"); }));
  EXPECT_TRUE(codes.empty());
}

TEST_F(HouseAds, ASlowServerPastTheProbeTimeLimitBlocksAdverts) {
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  zel::AdServerSettings s;
  s.folder = engine.assets().ResolveFolder("ads");
  zel::AdServer slow(s);
  slow.beforeAnswer = [&] {
    std::unique_lock lock(m);
    cv.wait_for(lock, std::chrono::seconds(20), [&] { return release; });
  };
  ASSERT_TRUE(slow.Start());
  engine.GetSystem<zel::Settings>().store().SetInt("adconsent", 1);
  auto made = engine.Instantiate("ads/service.json");
  ASSERT_TRUE(made);
  ads = made.value()->GetComponent<ZelADs>();
  // The first probe goes to the game's own server and passes; the next one goes to the slow one.
  ASSERT_TRUE(FramesUntil([&] { return engine.GetSystem<zel::Http>().client().Pending() == 0 && engine.time.time > 2.0f; }));
  EXPECT_FALSE(ads->blockingads);
  ads->probeUrl = slow.RootUrl();
  // 30 s: the probe goes out and hangs; 9 s on it has not ended, past 10 s it has.
  engine.Simulate(30.2f - engine.time.time, kDt);
  engine.Simulate(9.0f, kDt);
  EXPECT_FALSE(ads->blockingads) << (log.empty() ? "" : log.back());
  engine.Simulate(1.5f, kDt);
  EXPECT_TRUE(ads->blockingads);
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
}

TEST_F(HouseAds, TheOptionsScreensAdvertsButtonReopensTheConsentForm) {
  Start(1);
  auto options = engine.Instantiate("ui/options.json");
  ASSERT_TRUE(options) << options.error();
  engine.Frame(kDt);
  zel::Node* choices = options.value()->Find("Panel/AdChoices");
  ASSERT_NE(choices, nullptr);
  ASSERT_TRUE(choices->ActiveInHierarchy()) << "the answer stays changeable";
  auto* consent = dynamic_cast<zel::HouseConsent*>(&engine.GetSystem<zel::AdServices>().consent());
  ASSERT_NE(consent, nullptr);
  EXPECT_EQ(consent->form(), nullptr);
  choices->GetComponentInChildren<zel::UiButton>()->Click();
  engine.Frame(kDt);
  EXPECT_NE(consent->form(), nullptr);
}

}  // namespace
}  // namespace zeltest
