#include "Scripts/Zelvarra/Bike/PersonRider.h"

#include "Scripts/InputHUB/InputData.h"
#include "Scripts/InputHUB/InputHUB.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Math.h"
#include "platform/core/Node.h"

namespace Zelvarra {

namespace {
// How far apart (s) two sights are for the rider to tell which way the nose is moving.
constexpr float kRateWindow = 0.1f;
}  // namespace

PersonRider::Keys PersonRider::Decide(const Sight& before, const Sight& then, bool riding) const {
  Keys k;
  const float span = then.time - before.time;
  const float rate = span > 0.0f ? (then.pitch - before.pitch) / span : 0.0f;
  const float ahead = then.pitch + rate * lookAhead;
  if (!riding) {
    // Build speed, then ask for the wheelie; the wheelie key opens the throttle by itself.
    k.throttle = true;
    k.wheelie = then.speedKmh >= liftKmh;
  } else if (ahead > brakeAt) {
    k.brake = true;
  } else if (ahead < low) {
    k.wheelie = true;
  } else if (ahead < high) {
    // Inside the band: keep what is held, so the nose is not pumped every frame.
    k.wheelie = keys_.wheelie || then.speedKmh < minKmh;
  }
  if (riding && !k.wheelie && then.speedKmh > maxKmh) k.brake = true;
  const float off = zel::DeltaAngle(then.yaw, AimedYaw() - (followCourse ? 0.0f : reaction * turnRate));
  if (off > headingBand) k.arrows = 1;
  else if (off < -headingBand) k.arrows = -1;
  return k;
}

void PersonRider::Drive(const ZelController& bike, InputData& in, float dt) {
  const float yaw = zel::SignedAngle(zel::kForward, zel::Heading(bike.node()->Right()), zel::kUp);
  if (!started_) {
    started_ = true;
    startYaw_ = yaw;
  }
  clock_ += dt;
  seen_.push_back({clock_, bike.wheelieAngle, bike.bikeSpeed, yaw});
  // The newest sight the rider has taken in, and one a moment before it.
  while (seen_.size() > 2 && seen_[1].time <= clock_ - reaction - kRateWindow) seen_.pop_front();
  const Sight* then = &seen_.front();
  for (const Sight& s : seen_)
    if (s.time <= clock_ - reaction + 1e-4f) then = &s;
  const Sight& before = seen_.front();
  // Once the front has been up, the rider rides the pitch; until then he lifts.
  if (then->pitch > 5.0f) lifted_ = true;
  keys_ = Decide(before, *then, lifted_);
  // The input hub's merge: wheelie and throttle keys both open the throttle, the brake closes
  // it, the arrows steer through the hub's smoothing.
  in.wheelie = keys_.wheelie;
  in.throttle = zel::Clamp((keys_.wheelie ? 1.0f : 0.0f) + (keys_.throttle ? 1.0f : 0.0f) - (keys_.brake ? 1.0f : 0.0f),
                           -1.0f, 1.0f);
  in.steering = zel::SmoothDampAngle(in.steering, static_cast<float>(keys_.arrows), steerVel_,
                                     InputHUB::SteerSmoothTime(bike.weight), dt);
  in.revving = 0.0f;
}

}  // namespace Zelvarra
