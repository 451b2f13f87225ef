#pragma once
/// A scriptable rewarded advert for tests: the test plays the viewer (earn, close, fail to open).
#include "platform/ads/RewardedAd.h"

namespace zel {

class FakeRewardedAd : public RewardedAd {
 public:
  /// What CanShowAd answers while the advert is not shown or destroyed.
  bool ready = true;
  bool shown = false;
  bool destroyed = false;
  /// Show() raises the failed-to-open event instead of showing.
  bool failToOpen = false;

  bool CanShowAd() const override { return ready && !shown && !destroyed; }
  void Show(std::function<void(const AdReward&)> onReward) override;
  void Destroy() override { destroyed = true; }

  /// The viewer watched to the end.
  void EarnReward();
  /// The viewer closed the view.
  void Close();

 private:
  std::function<void(const AdReward&)> reward_;
};

}  // namespace zel
