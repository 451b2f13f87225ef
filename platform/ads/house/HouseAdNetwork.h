#pragma once
/// The game's own ad network: adverts for its bikes, maps and tips, never personalised. A load
/// fetches the unit's manifest (rewarded/<unit>.json) and its picture (images/<name>.png) from
/// the ad server over HTTP; a unit without an advert is "no fill" (code 3), and so is every load
/// before the network has started (the player declined adverts, or nothing started it).
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdNetwork.h"
#include "platform/ads/house/HouseRewardedAd.h"
#include "platform/core/Result.h"

namespace zel {

class Engine;
class AdServices;

class HouseAdNetwork : public AdNetwork {
 public:
  HouseAdNetwork(Engine& engine, AdServices& services);

  void SetRequestConfiguration(const RequestConfiguration& config) override { config_ = config; }
  void SetRaiseAdEventsOnMainThread(bool) override {}  // events only ever arrive on the main thread
  void Initialize(InitCallback done) override;
  void LoadRewardedAd(const std::string& unitId, const AdRequest& request, LoadCallback done) override;

  bool initialized() const { return initialized_; }

 private:
  bool IsTestDevice() const;
  void Answer(LoadCallback done, std::shared_ptr<RewardedAd> ad, std::optional<AdError> e);
  Engine& engine_;
  AdServices& services_;
  RequestConfiguration config_;
  bool initialized_ = false;
};

/// Reads a manifest: a JSON object with "title", "text", "image" (a picture stem) and optional
/// "title_pt" / "text_pt" for a Portuguese device.
Result<HouseAdManifest> ParseHouseAdManifest(const std::string& json, bool portuguese);
/// Decodes a PNG picture of at most `maxSide` pixels a side (checked before decoding).
Result<std::unique_ptr<Texture>> DecodeHouseAdPicture(const std::vector<uint8_t>& bytes, int maxSide);

}  // namespace zel
