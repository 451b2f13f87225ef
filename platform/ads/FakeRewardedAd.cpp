/*
 * Moves a scripted advert from shown to closed as the test directs, raising its events directly
 * inside the call.
 */
#include "platform/ads/FakeRewardedAd.h"

namespace zel {

void FakeRewardedAd::Show(std::function<void(const AdReward&)> onReward) {
  if (failToOpen || !CanShowAd()) {
    onAdFullScreenContentFailed.Invoke(AdError{AdErrorCode::kInternal, "the advert could not open"});
    return;
  }
  shown = true;
  reward_ = std::move(onReward);
}

void FakeRewardedAd::EarnReward() {
  if (shown && reward_) reward_(AdReward{});
}

void FakeRewardedAd::Close() {
  if (!shown) return;
  shown = false;
  // Cleared before the event, so a listener already sees CanShowAd() false.
  ready = false;
  reward_ = nullptr;
  onAdFullScreenContentClosed.Invoke();
}

}  // namespace zel
