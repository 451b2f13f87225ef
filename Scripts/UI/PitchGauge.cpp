/*
 * Draws the bike's wheelie angle as a marker on a bar. Each frame fades the group, but zones,
 * marker and text are updated only while the gauge shows, so a fade-out keeps the last reading.
 */
#include "Scripts/UI/PitchGauge.h"

#include <cmath>
#include <string>

#include "Scripts/InputHUB/InputHUB.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Engine.h"

namespace Zelvarra {

void PitchGauge::OnStart() {
  if (group) group->alpha = 0.0f;
}

float PitchGauge::BarPosition(float pitch) const {
  // The negated test also catches a NaN scale. With 90 as full scale, 45 gives 0.5 and 120 is
  // clamped to 1.
  if (!(fullScale > 0.0f) || !std::isfinite(pitch)) return 0.0f;
  return zel::Clamp01(pitch / fullScale);
}

void PitchGauge::PlaceZones(const ZelController& b) {
  // Anchors are rewritten only when the bike's angles change.
  if (b.scrapeAngle == placedScrape_ && b.fallAngle == placedFall_) return;
  placedScrape_ = b.scrapeAngle;
  placedFall_ = b.fallAngle;
  const float s = BarPosition(b.scrapeAngle), f = BarPosition(b.fallAngle);
  // The max keeps the band from inverting if the scrape angle exceeds the fall angle.
  if (scrapeZone) scrapeZone->SetAnchors({s, 0.0f}, {std::max(s, f), 1.0f});
  if (fallZone) fallZone->SetAnchors({f, 0.0f}, {1.0f, 1.0f});
}

void PitchGauge::OnUpdate() {
  if (!bike && InputHUB::Instance) bike = InputHUB::Instance->player_bike;
  const ZelController* b = bike.get();
  const float pitch = b ? b->wheelieAngle : 0.0f;
  const bool show = b && !b->crashed && std::isfinite(pitch) && pitch >= showFrom;
  if (group) group->alpha = zel::MoveTowards(group->alpha, show ? 1.0f : 0.0f, fadeRate * time().deltaTime);
  if (!b || !show) return;
  PlaceZones(*b);
  const float x = BarPosition(pitch);
  if (marker) {
    const zel::Vec2 size = marker->sizeDelta;
    marker->anchorMin = marker->anchorMax = {x, 0.5f};
    marker->sizeDelta = size;
  }
  // Exactly the fall angle already counts as falling; exactly the scrape angle still counts as
  // riding.
  const zel::Color c = pitch >= b->fallAngle ? fallColor : pitch > b->scrapeAngle ? scrapeColor : rideColor;
  if (markerImage) markerImage->color = c;
  if (angle) {
    angle->text = std::to_string(static_cast<int>(std::lround(pitch))) + "\xC2\xB0";
    angle->color = c;
  }
}

}  // namespace Zelvarra
