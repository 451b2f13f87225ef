#pragma once
// The wheelie's pitch on the HUD: a bar from level to `fullScale` degrees with the local bike's
// scrape zone (tail on the road) and fall zone (over backwards) marked, a marker at the pitch and
// its angle. It fades in once the nose is up and out when it is down again or the bike crashed.
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Weak.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"

namespace Zelvarra {

class ZelController;

class PitchGauge : public zel::Behaviour {
 public:
  /// Fades the whole gauge.
  zel::UiGroup* group = nullptr;
  /// Bands stretched between their angles along the bar.
  zel::UiRect* scrapeZone = nullptr;
  zel::UiRect* fallZone = nullptr;
  /// Stands at the pitch along the bar.
  zel::UiRect* marker = nullptr;
  zel::UiImage* markerImage = nullptr;
  /// The pitch in whole degrees.
  zel::UiText* angle = nullptr;
  /// Pitch at the bar's right end, degrees.
  float fullScale = 90.0f;
  /// Pitch from which the gauge shows, degrees.
  float showFrom = 6.0f;
  /// Opacity change per second while fading.
  float fadeRate = 6.0f;
  zel::Color rideColor{1, 1, 1, 1};
  zel::Color scrapeColor{1.0f, 0.75f, 0.2f, 1};
  zel::Color fallColor{1.0f, 0.3f, 0.3f, 1};
  ZEL_FIELDS(group, scrapeZone, fallZone, marker, markerImage, angle, fullScale, showFrom, fadeRate, rideColor,
             scrapeColor, fallColor)

  /// The bike shown; the input hub's local bike when none is set.
  zel::Weak<ZelController> bike;

  void OnStart() override;
  void OnUpdate() override;

  /// Where a pitch stands along the bar, 0 (level) .. 1 (`fullScale`).
  float BarPosition(float pitch) const;

 private:
  void PlaceZones(const ZelController& b);
  float placedScrape_ = -1.0f, placedFall_ = -1.0f;
};

}  // namespace Zelvarra
