#include "Scripts/Zelvarra/Bike/BikeAutopilot.h"

#include <cstdlib>

#include "Scripts/InputHUB/InputData.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Math.h"
#include "platform/physics/RigidBody.h"

namespace Zelvarra {

zel::Result<BikeAutopilot> BikeAutopilot::Parse(const std::string& text) {
  if (text == "wheelie") return Wheelie();
  const std::string prefix = "cruise:";
  if (text.rfind(prefix, 0) == 0) {
    const std::string num = text.substr(prefix.size());
    char* end = nullptr;
    float kmh = std::strtof(num.c_str(), &end);
    if (!num.empty() && end && *end == '\0' && kmh > 0.0f && kmh < 1000.0f) return Cruise(kmh);
    return zel::Error{"piloto automático: velocidade inválida em '" + text + "'"};
  }
  return zel::Error{"piloto automático desconhecido: '" + text + "' (use cruise:KMH ou wheelie)"};
}

BikeAutopilot BikeAutopilot::Cruise(float kmh) {
  BikeAutopilot a;
  a.mode = Mode::Cruise;
  a.targetKmh = kmh;
  return a;
}

BikeAutopilot BikeAutopilot::Wheelie() {
  BikeAutopilot a;
  a.mode = Mode::Wheelie;
  return a;
}

void BikeAutopilot::Drive(const ZelController& bike, InputData& in, float dt) {
  in.steering = 0.0f;
  in.revving = 0.0f;
  if (mode == Mode::Cruise) {
    in.wheelie = false;
    if (bike.bikeSpeed < targetKmh - 0.5f) in.throttle = 1.0f;
    else if (bike.bikeSpeed > targetKmh + 3.0f) in.throttle = -1.0f;
    else in.throttle = 0.0f;
    return;
  }
  // Wheelie: build speed, ask for the wheelie, then ride the pitch with throttle (nose up) and
  // brake (nose down), looking a little ahead because the throttle takes a quarter second.
  if (!lifting_ && bike.bikeSpeed >= liftKmh) lifting_ = true;
  in.wheelie = lifting_;
  if (!lifting_) {
    in.throttle = 1.0f;
    return;
  }
  const float p = bike.wheelieAngle;
  const float rate = dt > 0.0f && havePitch_ ? (p - lastPitch_) / dt : 0.0f;
  lastPitch_ = p;
  havePitch_ = true;
  const float ahead = p + rate * lookAhead;
  // Throttle in proportion to how far the nose is below the held pitch lifts it without the
  // overshoot of full throttle; the brake only when it is far too high, since braking also bleeds
  // the speed the wheelie needs.
  if (ahead > holdPitch + brakeAbove && bike.bikeSpeed > 15.0f) in.throttle = -1.0f;
  else if (ahead > holdPitch + brakeAbove) in.throttle = holdThrottle;
  else in.throttle = zel::Clamp(holdThrottle + pitchGain * (holdPitch - ahead), 0.0f, 1.0f);
  // With the rear wheel gripping nothing holds the heading on one wheel: a small yaw grows within
  // a second. Counter-steer on the yaw rate, as a rider does with the bars and his weight.
  if (bike.rb) in.steering = zel::Clamp(-yawGain * bike.rb->angularVelocity().y, -maxSteer, maxSteer);
}

}  // namespace Zelvarra
