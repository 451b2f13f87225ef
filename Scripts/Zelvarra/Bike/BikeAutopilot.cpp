#include "Scripts/Zelvarra/Bike/BikeAutopilot.h"

#include <algorithm>
#include <cstdlib>

#include "Scripts/InputHUB/InputData.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Math.h"
#include "platform/core/Node.h"
#include "platform/physics/RigidBody.h"

namespace Zelvarra {

namespace {

// The number after `prefix` in `text`: false when the text has another prefix; `ok` says whether
// what follows is a whole number strictly between lo and hi.
bool NumberAfter(const std::string& text, const std::string& prefix, float lo, float hi, float& value, bool& ok) {
  if (text.rfind(prefix, 0) != 0) return false;
  const std::string num = text.substr(prefix.size());
  char* end = nullptr;
  value = std::strtof(num.c_str(), &end);
  ok = !num.empty() && end && *end == '\0' && value > lo && value < hi;
  return true;
}

}  // namespace

zel::Result<BikeAutopilot> BikeAutopilot::Parse(const std::string& text) {
  if (text == "wheelie") return Wheelie();
  if (text == "person") {
    BikeAutopilot a;
    a.mode = Mode::Person;
    return a;
  }
  float v = 0.0f;
  bool ok = false;
  if (NumberAfter(text, "wheelie:", 0.0f, 90.0f, v, ok)) {
    if (ok) return Wheelie(v);
    return zel::Error{"piloto automático: inclinação inválida em '" + text + "' (graus entre 0 e 90)"};
  }
  if (NumberAfter(text, "cruise:", 0.0f, 1000.0f, v, ok)) {
    if (ok) return Cruise(v);
    return zel::Error{"piloto automático: velocidade inválida em '" + text + "'"};
  }
  return zel::Error{"piloto automático desconhecido: '" + text + "' (use cruise:KMH, wheelie, wheelie:GRAUS ou person)"};
}

BikeAutopilot BikeAutopilot::Cruise(float kmh) {
  BikeAutopilot a;
  a.mode = Mode::Cruise;
  a.targetKmh = kmh;
  return a;
}

BikeAutopilot BikeAutopilot::Wheelie(float pitch) {
  BikeAutopilot a;
  a.mode = Mode::Wheelie;
  a.holdPitch = pitch;
  return a;
}

void BikeAutopilot::Drive(const ZelController& bike, InputData& in, float dt) {
  if (mode == Mode::Person) {
    person.Drive(bike, in, dt);
    return;
  }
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
  // A held steep wheelie bleeds speed, mostly through the brake that holds it; before the speed
  // is gone the nose comes down to a low wheelie, which builds it again.
  if (holdPitch <= steepPitch || bike.bikeSpeed > steepResumeKmh) recovering_ = false;
  else if (bike.bikeSpeed < steepMinKmh) recovering_ = true;
  const float hold = recovering_ ? recoverPitch : holdPitch;
  if (hold > steepPitch || aim_ > steepPitch) {
    // A steep hold is reached in stages: from below the aim climbs from where the nose is, slows
    // over the last degrees of a hold under the balance point, where nothing takes an overshoot
    // back, and past that point climbs on a little faster, held by the brake.
    if (!steep_) {
      aim_ = std::max(p, 0.0f);
      holdGas_ = 0.0f;
    }
    steep_ = true;
    const bool settling = hold > aim_ && hold - aim_ < settleBand;
    const float climb = hold < aim_ ? sinkRate : aim_ >= brakePitch ? braceRate : settling ? settleRate : climbRate;
    aim_ = zel::MoveTowards(aim_, hold, climb * dt);
    // On the way down the usual control takes over once the nose is below the steep range.
    if (hold > steepPitch || (aim_ > steepPitch && p > steepPitch)) {
      DriveSteep(bike, in, hold, rate, dt);
      return;
    }
    aim_ = hold;  // back down: the usual control takes over
    steep_ = false;
  }
  const float ahead = p + rate * lookAhead;
  const bool paced = maxKmh > 0.0f && !recovering_ && holdPitch <= steepPitch;
  if (paced && bike.bikeSpeed > maxKmh && ahead >= hold - paceAt) pacing_ = true;
  if (!paced || p < paceFloor || bike.bikeSpeed < maxKmh - paceBand) pacing_ = false;
  // Throttle in proportion to how far the nose is below the held pitch lifts it without the
  // overshoot of full throttle; the brake only when it is far too high, since braking also bleeds
  // the speed the wheelie needs.
  if (ahead > hold + brakeAbove && bike.bikeSpeed > 15.0f) in.throttle = -1.0f;
  else if (ahead > hold + brakeAbove) in.throttle = holdThrottle;
  else if (pacing_) in.throttle = -1.0f;
  else in.throttle = zel::Clamp(holdThrottle + pitchGain * (hold - ahead), 0.0f, 1.0f);
  // With the rear wheel gripping nothing holds the heading on one wheel: a small yaw grows within
  // a second. Counter-steer on the yaw rate, as a rider does with the bars and his weight.
  if (bike.rb)
    in.steering = zel::Clamp(yawFeed * yawRateAim - yawGain * (bike.rb->angularVelocity().y - yawRateAim), -maxSteer,
                             maxSteer);
}

void BikeAutopilot::DriveSteep(const ZelController& bike, InputData& in, float hold, float rate, float dt) {
  // Where the balance torque and gravity cancel the nose hangs on an unstable point (near 60 on
  // the base bike). Below it gravity lowers the nose, so coasting is the way down and a little
  // throttle the way up; above it only the brake brings the nose down. The brake is kept for an
  // overshoot, since under it the bar does nothing (see the steering below) and every brake
  // bleeds the speed the wheelie lives on.
  const float p = bike.wheelieAngle;
  const float perBrake = bike.wbrakePower * bike.wheelieMod4590;
  const float over = p - aim_ - brakeBand;
  if (p > brakePitch && perBrake > 0.0f && over > 0.0f) {
    holdBrake_ = zel::Clamp(holdBrake_ + brakeLearn * over * dt, 0.0f, perBrake);
    const float want = brakeStiffness * over + brakeDamping * rate + holdBrake_;
    // Up here the nose rises by itself: throttle would only throw it past the fall angle.
    in.throttle = want > 0.0f ? -std::min(want / perBrake, 1.0f) : holdThrottle;
  } else {
    // A learnt part takes the steady error out of the throttle; never quite off, so the
    // wheelie's angular drag and the bar keep working. On the way down a little throttle
    // catches the nose; more, this close to the balance point, throws it back up.
    holdBrake_ = 0.0f;
    holdGas_ = zel::Clamp(holdGas_ + steepLearn * (aim_ - p) * dt, 0.0f, 0.5f);
    const float u = steepGain * (aim_ - p) - steepDamping * rate + holdGas_;
    in.throttle = zel::Clamp(u, holdThrottle, hold < aim_ ? sinkThrottle : 1.0f);
  }
  // With both wheel probes finding the ground the frame this steep starts to spin about the
  // horizontal heading (the lean written each step keeps the angle, not the spin), and within a
  // second the spin throws the nose over. The steering torque, which acts under throttle, takes
  // it out: counter-steer on that roll rate as well as on the yaw rate, with more bar than the
  // low wheelie uses.
  if (bike.rb) {
    const zel::Vec3 w = bike.rb->angularVelocity();
    const float roll = glm::dot(w, zel::Heading(bike.node()->Right()));
    in.steering = zel::Clamp(yawFeed * yawRateAim - yawGain * (w.y - yawRateAim) - steepRollGain * roll,
                             -steepMaxSteer, steepMaxSteer);
  }
}

}  // namespace Zelvarra
