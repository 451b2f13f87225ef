/*
 * Runs the rewarded-advert flow from consent to reward. At creation the first instance sets up the
 * ad server and gathers consent, which leads to StartSDK, while two repeating ticks track the
 * cool-down, the network state and the probe result. A request goes from LoadRewardedAd through
 * OnLoaded to ShowRewardedAd, and reward codes leave through Send. The load, show and clean-up
 * steps are posted to the main thread and hold this object weakly, since they may run after it is
 * gone.
 */
#include "Scripts/ZelADs/ZelADs.h"

#include "Scripts/SaveGame/SettingKeys.h"
#include "Scripts/ZelADs/ZelADsConsent.h"
#include "platform/ads/AdServices.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Weak.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"
#include "platform/http/Http.h"

namespace Zelvarra {

zel::AdServices& ZelADs::ads() { return engine().GetSystem<zel::AdServices>(); }

void ZelADs::OnCreate() {
  // A second copy stops here: it starts no consent flow, server or ticks, and Instance stays with
  // the first.
  if (Instance && Instance != this) {
    // Not at once: the copy may be created while its scene is still being built.
    zel::Weak<zel::Node> copy = node();
    zel::Engine& e = engine();
    ads().RunOnMainThread([&e, copy] {
      if (zel::Node* n = copy.get()) e.Destroy(n);
    });
    return;
  }
  if (node()->parent()) node()->SetParent(nullptr);
  Instance = this;
  offlineseed = engine().random.Range(1000, 9999);
  engine().scenes().KeepAlive(node());
  // The list is static, so it is assigned afresh; appending would keep the entries of an earlier
  // run in the same process.
  TestDeviceIds = {"SIMULATOR"};
  if (!testDeviceId.empty()) TestDeviceIds.push_back(testDeviceId);
  ConfigureNetwork();

  zel::Weak<ZelADs> self = this;
  if (consentController) {
    consentController->GatherConsent([self](std::optional<std::string> error) {
      if (error) zel::Log::Error("Falha ao receber consentimento " + *error);
      if (ZelADs* s = self.get()) s->StartSDK();
    });
  } else {
    zel::Log::Error("Serviço de anúncios sem ZelADsConsent: anúncios desligados");
  }
  CallRepeating(kFastTick, kFastTick, [this] { FastTick(); });
  CallRepeating(0.0f, kSlowTick, [this] { SlowTick(); });
}

void ZelADs::OnDestroy() {
  // A discarded copy must not clear the state of the instance in use.
  if (Instance != this) return;
  Instance = nullptr;
  // The run is over for this engine: a later one (a test, a tool) starts its own network.
  _isInitialized.reset();
  if (_rewardedAd) _rewardedAd->Destroy();
  _rewardedAd.reset();
}

void ZelADs::ConfigureNetwork() {
  auto& house = ads().house;
  house.testUnitId = rewarIDTest;
  house.productionSeconds = advertSeconds;
  house.testSeconds = testAdvertSeconds;
  std::string root = adServer;
  if (root.empty()) {
    // No other server named: the game's own adverts, served from inside the game on loopback.
    const std::string folder = engine().assets().ResolveFolder(adsFolder);
    auto started = folder.empty() ? zel::Result<std::string>(zel::Error{"no folder " + adsFolder})
                                  : ads().StartLocalServer(folder);
    if (started) root = started.value();
    else zel::Log::Error("Servidor de anúncios não iniciou: " + started.error());
  }
  house.servingRoot = root;
  probeRoot_ = root;
}

void ZelADs::StartSDK() {
  auto& network = ads().network();
  network.SetRequestConfiguration(zel::RequestConfiguration{TestDeviceIds});
  network.SetRaiseAdEventsOnMainThread(true);
  // A held value of false means a start is under way, so has_value blocks a second Initialize then
  // as well as after success. A failed start empties the flag, and a later call, such as one from
  // the privacy button, can try again.
  if (!consentController || !consentController->CanRequestAds() || _isInitialized.has_value()) return;
  _isInitialized = false;
  network.Initialize([](std::optional<zel::InitializationStatus> status) {
    if (status) _isInitialized = true;
    else _isInitialized.reset();
  });
}

void ZelADs::FastTick() {
  timer += kFastTick;
  internetoff = !engine().GetSystem<zel::Device>().InternetReachable();
}

void ZelADs::SlowTick() {
  // One probe at a time: a probe that hangs to its time limit is not stacked on.
  if (probing_) return;
  probing_ = true;
  zel::HttpRequest req;
  req.url = probeUrl.empty() ? probeRoot_ : probeUrl;
  req.method = zel::HttpMethod::Head;
  req.timeoutSeconds = probeTimeout;
  zel::Weak<ZelADs> self = this;
  engine().GetSystem<zel::Http>().Send(req, [self](const zel::HttpResult& r) {
    ZelADs* s = self.get();
    if (!s) return;
    // Cleared on failure as well as success, or no later tick would probe again.
    s->probing_ = false;
    // Follows the latest probe: a result that is not ok sets the flag, the next good one clears
    // it.
    s->blockingads = !r.ok();
    if (!r.ok()) zel::Log::Warning("Anúncios bloqueados: " + r.error);
  });
}

void ZelADs::LoadRewardedAd() {
  // After a show sets the timer to 0, 1210 fast ticks of 0.5 s bring it to 605 and let a request
  // through. A new run starts at 610 and passes at once.
  if (timer < kCoolDown) {
    zel::Log::Info("Já viu ad");
    Send(3);
    return;
  }
  zel::Weak<ZelADs> self = this;
  ads().RunOnMainThread([self] {
    ZelADs* s = self.get();
    if (!s) return;
    if (s->_rewardedAd) s->DestroyRewardedAd();
    s->ads().network().LoadRewardedAd(s->rewarID, zel::AdRequest{},
                                      [self](std::shared_ptr<zel::RewardedAd> ad, std::optional<zel::AdError> e) {
                                        if (ZelADs* s2 = self.get()) s2->OnLoaded(std::move(ad), std::move(e));
                                      });
  });
}

void ZelADs::OnLoaded(std::shared_ptr<zel::RewardedAd> ad, std::optional<zel::AdError> error) {
  if (error) {
    zel::Log::Warning("ErroDebug = " + std::to_string(error->code));
    if (error->code == zel::AdErrorCode::kNoFill) {
      zel::Log::Info("Ja viu ad e reiniciou");
      Send(3);
    }
    return;
  }
  if (!ad) {
    zel::Log::Error("Unexpected error: Rewarded load event fired with null ad and null error.");
    return;
  }
  // The member keeps the advert alive; the event registration and the queued clean-up hold it only
  // weakly.
  _rewardedAd = ad;
  // Registration is posted before the show, so the close and failure handlers come first in the
  // queue.
  RegisterRewardedEvents(ad);
  ShowRewardedAd();
}

void ZelADs::ShowRewardedAd() {
  zel::Weak<ZelADs> self = this;
  ads().RunOnMainThread([self] {
    ZelADs* s = self.get();
    if (!s) return;
    if (s->_rewardedAd && s->_rewardedAd->CanShowAd()) {
      // The cool-down counts from the opening, so a view closed before the reward restarts it too.
      s->timer = 0.0f;
      s->Send(0);
      s->_rewardedAd->Show([self](const zel::AdReward&) {
        if (ZelADs* s2 = self.get()) s2->Send(2);
      });
    } else {
      s->Send(3);
    }
  });
}

void ZelADs::DestroyRewardedAd() {
  zel::Weak<ZelADs> self = this;
  // The advert current now: a newer one that arrives before this runs is kept.
  std::weak_ptr<zel::RewardedAd> old = _rewardedAd;
  ads().RunOnMainThread([self, old] {
    ZelADs* s = self.get();
    auto ad = old.lock();
    if (!s || !ad) return;
    ad->Destroy();
    if (s->_rewardedAd == ad) s->_rewardedAd.reset();
  });
}

void ZelADs::RegisterRewardedEvents(std::shared_ptr<zel::RewardedAd> ad) {
  zel::Weak<ZelADs> self = this;
  std::weak_ptr<zel::RewardedAd> weak = ad;
  ads().RunOnMainThread([self, weak] {
    auto a = weak.lock();
    if (!a || !self) return;
    a->onAdFullScreenContentClosed.Add([self] {
      if (ZelADs* s = self.get()) s->Send(1);
    });
    a->onAdFullScreenContentFailed.Add([self](zel::AdError) {
      if (ZelADs* s = self.get()) s->Send(1);
    });
  });
}

void ZelADs::SetDEVDevice() {
  // Read when the next load runs; an advert already loaded keeps its unit.
  rewarID = rewarIDTest;
  auto& store = engine().GetSystem<zel::Settings>().store();
  store.SetInt(SettingKeys::kDevDevice, 1);
  if (auto r = store.Flush(); !r) zel::Log::Error("Falha ao salvar devdevice: " + r.error());
}

}  // namespace Zelvarra
