#pragma once
// The game's one rewarded-advert service. It creates itself once per run and outlives every
// scene, gathers the player's consent, starts the ad network when allowed, and answers
// LoadRewardedAd with reward codes to every listener of onReward:
//   0 an advert is about to show (the cool-down restarts), 1 its view closed or failed to open,
//   2 the reward was earned, 3 no advert needed or none can show (cool-down, no fill, not ready).
// It also keeps the flags other parts read: no network, adverts blocked, blocked in simulation.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/RewardedAd.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"

namespace zel {
class AdServices;
}

namespace Zelvarra {

class ZelADsConsent;

class ZelADs : public zel::Behaviour {
 public:
  /// Seconds after an advert opened during which requests are answered 3 at once.
  static constexpr float kCoolDown = 605.0f;
  /// The timer at creation: the first request of a run passes.
  static constexpr float kTimerAtStart = 610.0f;
  /// The fast tick (timer, network state) and the reachability probe, seconds.
  static constexpr float kFastTick = 0.5f;
  static constexpr float kSlowTick = 30.0f;

  /// The advert loaded last.
  std::shared_ptr<zel::RewardedAd> _rewardedAd;
  /// Receives the reward codes.
  zel::Event<int> onReward;
  /// Drawn once per run, 1000..9998.
  int offlineseed = 0;
  /// Scene setting: adverts count as blocked whatever the network does.
  bool simulateDNS = false;
  ZelADsConsent* consentController = nullptr;
  /// Network start: absent = not started, false = starting, true = started.
  inline static std::optional<bool> _isInitialized;
  /// Seconds since the last advert opened (counted by the fast tick).
  float timer = kTimerAtStart;
  /// Advert unit in use (the production unit until developer mode), and the network's test unit.
  std::string rewarID;
  std::string rewarIDTest;
  bool internetoff = false;
  bool blockingads = false;
  /// Test devices handed to the network: the simulator and the development device.
  inline static std::vector<std::string> TestDeviceIds;
  inline static ZelADs* Instance = nullptr;

  /// The development device's identifier (a setting).
  std::string testDeviceId;
  /// Root link of the ad server; empty: the game serves `adsFolder` itself on 127.0.0.1.
  std::string adServer;
  /// Link the reachability probe asks; empty: the ad server's root.
  std::string probeUrl;
  /// Asset folder of the adverts the game serves itself.
  std::string adsFolder = "ads";
  /// Time limit of the probe, seconds.
  float probeTimeout = 10.0f;
  /// The advert view's countdown, seconds (production and test units).
  float advertSeconds = 5.0f;
  float testAdvertSeconds = 1.0f;
  ZEL_FIELDS(simulateDNS, consentController, rewarID, rewarIDTest, testDeviceId, adServer, probeUrl, adsFolder,
             probeTimeout, advertSeconds, testAdvertSeconds)

  void OnCreate() override;
  void OnDestroy() override;

  /// Loads and shows a rewarded advert; the only way to get one.
  void LoadRewardedAd();
  void ShowRewardedAd();
  void DestroyRewardedAd();
  void RegisterRewardedEvents(std::shared_ptr<zel::RewardedAd> ad);
  bool UsaAdBlock() const { return simulateDNS || blockingads; }
  bool DesligouWifi() const { return internetoff; }
  /// Developer mode: the test unit from now on, remembered in "devdevice".
  void SetDEVDevice();
  /// Starts the ad network when the consent allows it and it has not been started.
  void StartSDK();


 private:
  zel::AdServices& ads();
  void ConfigureNetwork();
  void FastTick();
  void SlowTick();
  void OnLoaded(std::shared_ptr<zel::RewardedAd> ad, std::optional<zel::AdError> error);
  void Send(int code) { onReward.Invoke(code); }
  std::string probeRoot_;
  bool probing_ = false;
};

}  // namespace Zelvarra
