#pragma once
/// A scriptable ad network for tests. Answers come through the main-thread executor in the
/// next frame, as a real network's do.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdNetwork.h"
#include "platform/ads/FakeRewardedAd.h"

namespace zel {

class AdServices;

class FakeAdNetwork : public AdNetwork {
 public:
  explicit FakeAdNetwork(AdServices& services) : services_(services) {}

  /// How one load ends.
  struct Load {
    enum class Kind { Advert, Error, Neither } kind = Kind::Advert;
    int errorCode = AdErrorCode::kNoFill;
    /// The advert's answer to CanShowAd.
    bool ready = true;
  };
  /// Loads end as scripted, in order; with the script empty each gives a ready advert.
  std::deque<Load> script;
  /// What Initialize hands its completion (none: the start failed).
  std::optional<InitializationStatus> initStatus = InitializationStatus{"fake", true};

  // What the game asked for.
  RequestConfiguration config;
  bool mainThreadEvents = false;
  int initializeCalls = 0;
  std::vector<std::string> loadedUnits;
  /// Every advert handed out, newest last.
  std::vector<std::shared_ptr<FakeRewardedAd>> adverts;

  void SetRequestConfiguration(const RequestConfiguration& c) override { config = c; }
  void SetRaiseAdEventsOnMainThread(bool on) override { mainThreadEvents = on; }
  void Initialize(InitCallback done) override;
  void LoadRewardedAd(const std::string& unitId, const AdRequest& request, LoadCallback done) override;

  FakeRewardedAd* last() const { return adverts.empty() ? nullptr : adverts.back().get(); }

 private:
  AdServices& services_;
};

}  // namespace zel
