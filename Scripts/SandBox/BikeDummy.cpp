/*
 * Tips a bike model back to the pitch of its chosen state at a fixed rate and turns the handlebars
 * near the top of the range. OnStart records the rest pose, and each OnUpdate builds the new pose
 * from that record, not from the previous frame, so rounding errors do not add up.
 */
#include "Scripts/SandBox/BikeDummy.h"

#include "platform/core/Node.h"
#include "platform/core/Time.h"

namespace Zelvarra {

void BikeDummy::OnStart() {
  t = node();
  if (handlebars) hrot = handlebars->LocalRotation();
  startpos = t->Position();
  startrot = t->Rotation();
}

void BikeDummy::OnUpdate() {
  if (!t) return;
  switch (state) {
    case BikeState::riding: tgtwheelieangle = 0; break;
    case BikeState::trickA: tgtwheelieangle = 55; break;
    case BikeState::trickB: tgtwheelieangle = 90; break;
  }
  // 60 degrees per second: 0 to 55 takes about 0.92 s. A remainder no larger than one step lands
  // exactly on the target, so the angle does not swing around it.
  const float step = 60.0f * time().deltaTime;
  const float d = zel::DeltaAngle(wheelieangle, tgtwheelieangle);
  wheelieangle = std::fabs(d) <= step ? tgtwheelieangle : wheelieangle + (d > 0 ? step : -step);
  // Zero up to 55 degrees, so trick A keeps the bars straight; 72.5 gives 27.5 and 90 gives the
  // full 55.
  handlebarangle = zel::Clamp01((wheelieangle - 55.0f) / 35.0f) * 55.0f;
  // Back to rest before the wheel is read: a wheel carried by the bike is then at its untipped
  // place, which is what startpos must be turned about.
  t->SetPositionAndRotation(startpos, startrot);
  if (rearWheel) {
    // A turn about -x through the wheel's centre: the nose comes up for a positive angle.
    const zel::Vec3 pivot = rearWheel->Position();
    const zel::Quat q = zel::AngleAxis(wheelieangle, zel::Vec3(-1, 0, 0));
    t->SetPositionAndRotation(pivot + q * (startpos - pivot), q * startrot);
  }
  if (handlebars) handlebars->SetLocalRotation(hrot * zel::AngleAxis(handlebarangle, zel::kUp));
}

float BikeDummy::WheelieAngle() const { return zel::Clamp01((wheelieangle - 10.0f) / 45.0f); }

}  // namespace Zelvarra
