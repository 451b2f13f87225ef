// The advert service with the scriptable network on the game clock: the cool-down, the reward
// codes of each way an advert can end, the flags other parts read, one service per run.
#include <gtest/gtest.h>

#include "platform/http/Http.h"
#include "tests/Scripts/ZelADs/AdServiceFixture.h"

namespace zeltest {
namespace {

using Zelvarra::ZelADs;

TEST_F(AdServiceTest, StartsTheNetworkWithTestDevicesOnlyWhenConsentAllows) {
  Start();
  EXPECT_EQ(ZelADs::Instance, ads);
  EXPECT_EQ(network->initializeCalls, 1);
  EXPECT_TRUE(network->mainThreadEvents);
  ASSERT_FALSE(network->config.testDeviceIds.empty());
  EXPECT_EQ(network->config.testDeviceIds[0], "SIMULATOR");
  ASSERT_TRUE(ZelADs::_isInitialized.has_value());
  EXPECT_TRUE(*ZelADs::_isInitialized);
  EXPECT_GE(ads->offlineseed, 1000);
  EXPECT_LE(ads->offlineseed, 9998);
}

TEST_F(AdServiceTest, NetworkStartWithoutStatusReturnsToNotStarted) {
  network->initStatus.reset();
  Start();
  EXPECT_EQ(network->initializeCalls, 1);
  EXPECT_FALSE(ZelADs::_isInitialized.has_value());
}

TEST_F(AdServiceTest, WatchedAdvertThenCoolDownThenANewAdvert) {
  Start();
  EXPECT_GE(ads->timer, ZelADs::kTimerAtStart);
  // The first request of a run passes (timer 610).
  ads->LoadRewardedAd();
  Frames(4);
  ASSERT_NE(network->last(), nullptr);
  EXPECT_EQ(network->loadedUnits.back(), "prod-unit");
  EXPECT_TRUE(network->last()->shown);
  network->last()->EarnReward();
  network->last()->Close();
  EXPECT_EQ(codes, (std::vector<int>{0, 2, 1}));
  EXPECT_LT(ads->timer, 0.5f);

  // 60 s later: answered 3 at once, no load.
  Simulate(60.0f);
  codes.clear();
  ads->LoadRewardedAd();
  EXPECT_EQ(codes, std::vector<int>{3});
  EXPECT_TRUE(Logged("Já viu ad"));
  EXPECT_EQ(network->loadedUnits.size(), 1u);

  // 605 s after the advert opened: a new one loads, and the old one is destroyed first.
  Simulate(545.5f);
  ASSERT_GE(ads->timer, ZelADs::kCoolDown);
  codes.clear();
  auto* first = network->last();
  ads->LoadRewardedAd();
  Frames(4);
  EXPECT_EQ(network->loadedUnits.size(), 2u);
  EXPECT_TRUE(first->destroyed);
  EXPECT_EQ(codes, std::vector<int>{0});
}

TEST_F(AdServiceTest, EachWayAnAdvertEndsGivesItsCodes) {
  using Load = zel::FakeAdNetwork::Load;
  struct Case {
    const char* what;
    Load load;
    bool earn, close;
    std::vector<int> codes;
    const char* logLine;
  } cases[] = {
      // closed before the reward: 0 then 1, no 2
      {"closed early", {Load::Kind::Advert, 0, true}, false, true, {0, 1}, nullptr},
      // loaded but not ready when it was to be shown
      {"not ready", {Load::Kind::Advert, 0, false}, false, false, {3}, nullptr},
      // no fill: the reward without an advert
      {"no fill", {Load::Kind::Error, 3, true}, false, false, {3}, "Ja viu ad e reiniciou"},
      // any other load error reaches no listener
      {"network error", {Load::Kind::Error, 2, true}, false, false, {}, "ErroDebug = 2"},
      {"neither", {Load::Kind::Neither, 0, true}, false, false, {},
       "Unexpected error: Rewarded load event fired with null ad and null error."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    codes.clear();
    log.clear();
    if (!ads) Start();
    ads->timer = ZelADs::kTimerAtStart;
    network->script.push_back(c.load);
    ads->LoadRewardedAd();
    Frames(4);
    if (c.earn) network->last()->EarnReward();
    if (c.close) network->last()->Close();
    EXPECT_EQ(codes, c.codes);
    if (c.logLine) EXPECT_TRUE(Logged(c.logLine));
  }
}

TEST_F(AdServiceTest, FailedToOpenGivesOne) {
  Start();
  ads->LoadRewardedAd();
  Frames(1);  // the load is asked; the advert arrives next frame
  network->last()->failToOpen = true;
  Frames(3);
  EXPECT_EQ(codes, (std::vector<int>{0, 1}));
}

TEST_F(AdServiceTest, NoNetworkWithinHalfASecondAndTheProbeBlocksAndClears) {
  Start();
  auto& device = engine.GetSystem<zel::Device>();
  device.overrideInternet = false;
  Simulate(0.5f);
  EXPECT_TRUE(ads->internetoff);
  EXPECT_TRUE(ads->DesligouWifi());
  device.overrideInternet = true;
  Simulate(0.5f);
  EXPECT_FALSE(ads->internetoff);
}

// Answers every request with the outcome the test sets, at the next poll.
class ScriptedHttp : public zel::HttpClient {
 public:
  zel::HttpOutcome outcome = zel::HttpOutcome::Success;
  std::vector<zel::HttpRequest> sent;
  zel::HttpRequestId Send(const zel::HttpRequest& r, Callback done) override {
    sent.push_back(r);
    pending_.push_back(std::move(done));
    return static_cast<zel::HttpRequestId>(sent.size());
  }
  void Cancel(zel::HttpRequestId) override {}
  void Poll(double) override {
    auto run = std::move(pending_);
    pending_.clear();
    for (auto& d : run) {
      zel::HttpResult r;
      r.outcome = outcome;
      r.status = outcome == zel::HttpOutcome::Success ? 200 : 0;
      d(r);
    }
  }
  size_t Pending() const override { return pending_.size(); }

 private:
  std::vector<Callback> pending_;
};

TEST_F(AdServiceTest, AFailedProbeBlocksAdvertsUntilAGoodOne) {
  auto http = std::make_unique<ScriptedHttp>();
  auto* h = http.get();
  engine.GetSystem<zel::Http>().Use(std::move(http));
  h->outcome = zel::HttpOutcome::ConnectionError;
  Start();
  // The first probe goes out at once, a HEAD of the ad server's root with the 10 s limit.
  ASSERT_EQ(h->sent.size(), 1u);
  EXPECT_EQ(h->sent[0].method, zel::HttpMethod::Head);
  EXPECT_EQ(h->sent[0].url, "http://127.0.0.1:9/");
  EXPECT_FLOAT_EQ(h->sent[0].timeoutSeconds, 10.0f);
  EXPECT_TRUE(ads->blockingads);
  EXPECT_TRUE(ads->UsaAdBlock());
  h->outcome = zel::HttpOutcome::ProtocolError;
  Simulate(30.0f);
  EXPECT_TRUE(ads->blockingads);
  h->outcome = zel::HttpOutcome::Success;
  Simulate(30.0f);
  EXPECT_EQ(h->sent.size(), 3u);
  EXPECT_FALSE(ads->blockingads);
  ads->simulateDNS = true;
  EXPECT_TRUE(ads->UsaAdBlock());
}

TEST_F(AdServiceTest, ASecondServiceDestroysItselfAndTheSeedStays) {
  Start();
  const int seed = ads->offlineseed;
  zel::Weak<ZelADs> second = MakeService("ZelADs (menu again)");
  Frames(2);
  EXPECT_EQ(second.get(), nullptr);
  EXPECT_EQ(ZelADs::Instance, ads);
  EXPECT_EQ(ads->offlineseed, seed);
  EXPECT_EQ(network->initializeCalls, 1);
  // The first one outlives a scene change.
  engine.scenes().LoadSceneNow("Untitled2");
  Frames(2);
  EXPECT_EQ(ZelADs::Instance, ads);
  EXPECT_EQ(ads->offlineseed, seed);
}

TEST_F(AdServiceTest, ConsentCases) {
  struct Case {
    const char* what;
    std::optional<zel::FormError> updateError;
    bool formRequired, formAllows, storedAllows;
    bool privacyRequired;
    bool networkStarts, buttonShown;
    const char* logLine;
  } cases[] = {
      // no consent needed where the player is: no form, no button, adverts start
      {"not required", std::nullopt, false, true, true, false, true, false, nullptr},
      // the form is shown and the player allows
      {"form allowed", std::nullopt, true, true, false, true, true, true, nullptr},
      // the player declines: the network never starts
      {"form declined", std::nullopt, true, false, false, true, false, true, nullptr},
      // update error with an earlier consent: logged, adverts still start
      {"update error, stored consent", zel::FormError{7, "sem rede"}, false, true, true, true, true, false,
       "Falha ao receber consentimento sem rede"},
      // update error and nothing stored: logged, nothing starts
      {"update error, no consent", zel::FormError{7, "sem rede"}, false, true, false, true, false, false,
       "Falha ao receber consentimento sem rede"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zel::Engine e;
    e.assets().roots.insert(e.assets().roots.begin(), ZEL_TEST_ASSET_DIR);
    auto& services = e.GetSystem<zel::AdServices>();
    auto n = std::make_unique<zel::FakeAdNetwork>(services);
    auto k = std::make_unique<zel::FakeConsentModule>(services);
    auto* net = n.get();
    auto* con = k.get();
    services.UseNetwork(std::move(n));
    services.UseConsent(std::move(k));
    con->updateError = c.updateError;
    con->formRequired = c.formRequired;
    con->formAllows = c.formAllows;
    con->canRequestAds = c.storedAllows;
    con->privacyStatus = c.privacyRequired ? zel::PrivacyOptionsRequirementStatus::Required
                                           : zel::PrivacyOptionsRequirementStatus::NotRequired;
    zel::Node* button = e.CreateNode("Privacy");
    button->SetActive(false);
    e.BeginBatch();
    zel::Node* node = e.CreateNode("ZelADs");
    auto* cc = node->AddComponent<Zelvarra::ZelADsConsent>();
    cc->consentButton = button;
    auto* s = node->AddComponent<ZelADs>();
    s->consentController = cc;
    s->adServer = "http://127.0.0.1:9/";
    e.EndBatch(node);
    log.clear();
    for (int i = 0; i < 4; ++i) e.Frame(kDt);
    EXPECT_EQ(net->initializeCalls, c.networkStarts ? 1 : 0);
    EXPECT_EQ(button->ActiveSelf(), c.buttonShown);
    EXPECT_EQ(con->formsShown, c.formRequired ? 1 : 0);
    if (c.logLine) EXPECT_TRUE(Logged(c.logLine));
  }
}

}  // namespace
}  // namespace zeltest
