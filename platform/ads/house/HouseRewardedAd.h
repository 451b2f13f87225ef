#pragma once
/// A loaded house advert: its manifest texts and picture, shown once in a full-screen view.
#include <memory>
#include <string>

#include "platform/ads/RewardedAd.h"
#include "platform/ads/house/HouseAdSettings.h"
#include "platform/core/Weak.h"
#include "platform/render/Texture.h"

namespace zel {

class Engine;
class Node;
class HouseAdView;

/// What a manifest says about one advert.
struct HouseAdManifest {
  std::string title, text;
  /// Picture stem under images/ (without ".png").
  std::string image;
};

class HouseRewardedAd : public RewardedAd, public std::enable_shared_from_this<HouseRewardedAd> {
 public:
  HouseRewardedAd(Engine& engine, const HouseAdSettings& settings, HouseAdManifest manifest,
                  std::unique_ptr<Texture> picture, bool test);
  ~HouseRewardedAd() override;

  bool CanShowAd() const override { return !shown_ && !destroyed_; }
  void Show(std::function<void(const AdReward&)> onReward) override;
  void Destroy() override;

  const HouseAdManifest& manifest() const { return manifest_; }
  bool test() const { return test_; }
  /// The view while shown (tests press its close control).
  HouseAdView* view() const { return view_.get(); }

 private:
  void RemoveView();
  Engine& engine_;
  HouseAdSettings settings_;
  HouseAdManifest manifest_;
  std::unique_ptr<Texture> picture_;
  bool test_ = false;
  bool shown_ = false;
  bool destroyed_ = false;
  Weak<HouseAdView> view_;
};

}  // namespace zel
