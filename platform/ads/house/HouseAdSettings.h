#pragma once
/// Settings of the house-ad network: where the adverts come from and how long they run.
#include <string>

namespace zel {

struct HouseAdSettings {
  /// Root link of the ad server, ending in '/' (manifests under rewarded/, pictures under images/).
  std::string servingRoot;
  /// The test advert unit: its adverts run testSeconds instead of productionSeconds.
  std::string testUnitId;
  /// Countdown before the reward is earned, seconds.
  float productionSeconds = 5.0f;
  float testSeconds = 1.0f;
  /// Time limit of each request of a load, seconds.
  float requestTimeoutSeconds = 10.0f;
  /// Caps on what the server may send.
  int maxManifestBytes = 16 * 1024;
  int maxImageBytes = 2 * 1024 * 1024;
  /// Largest picture accepted, pixels per side.
  int maxImageSide = 2048;
  /// The full-screen view and the texts of the advert and the consent form.
  std::string advertTemplate = "ui/house_advert.json";
  std::string consentTemplate = "ui/consent_form.json";
  std::string textsPath = "ads/texts.json";
};

}  // namespace zel
