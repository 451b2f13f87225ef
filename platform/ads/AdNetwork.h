#pragma once
/// The rewarded-advert network as the game uses it. Completions arrive on the main thread,
/// inside a frame, never from inside the call that asked.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/AdTypes.h"
#include "platform/ads/RewardedAd.h"

namespace zel {

class AdNetwork {
 public:
  using InitCallback = std::function<void(std::optional<InitializationStatus>)>;
  /// An advert, or an error, or (a fault of the network) neither.
  using LoadCallback = std::function<void(std::shared_ptr<RewardedAd>, std::optional<AdError>)>;

  virtual ~AdNetwork() = default;
  virtual void SetRequestConfiguration(const RequestConfiguration& config) = 0;
  /// Advert events are raised on the main thread (the only mode the game uses).
  virtual void SetRaiseAdEventsOnMainThread(bool on) = 0;
  /// Starts the network; `done` gets a status, or none when the start failed.
  virtual void Initialize(InitCallback done) = 0;
  /// Loads a rewarded advert of the unit. Before the network has started every load answers "no fill".
  virtual void LoadRewardedAd(const std::string& unitId, const AdRequest& request, LoadCallback done) = 0;
};

}  // namespace zel
