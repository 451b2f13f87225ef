#pragma once
/// One loaded rewarded advert: shown once over the game, raising its events on the main thread.
#include <functional>

#include "platform/ads/AdTypes.h"
#include "platform/core/Event.h"

namespace zel {

class RewardedAd {
 public:
  virtual ~RewardedAd() = default;
  /// The advert is loaded, not yet shown and not destroyed.
  virtual bool CanShowAd() const = 0;
  /// Shows it full screen; `onReward` is called when the viewer has earned the reward.
  virtual void Show(std::function<void(const AdReward&)> onReward) = 0;
  /// Takes it off the screen (if shown) and frees it; no event follows.
  virtual void Destroy() = 0;

  /// The full-screen view was closed.
  Event<> onAdFullScreenContentClosed;
  /// The full-screen view could not open.
  Event<AdError> onAdFullScreenContentFailed;
};

}  // namespace zel
