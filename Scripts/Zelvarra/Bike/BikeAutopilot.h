#pragma once
// Simple riders for tools and tests: they write the input record as a player would, from what
// the bike publishes (speed, pitch). Not part of a normal ride.
#include <string>

#include "platform/core/Result.h"

namespace Zelvarra {

class InputData;
class ZelController;

class BikeAutopilot {
 public:
  enum class Mode { Cruise, Wheelie };
  /// "cruise:KMH", "wheelie" or "wheelie:DEGREES" (the pitch held).
  static zel::Result<BikeAutopilot> Parse(const std::string& text);
  static BikeAutopilot Cruise(float kmh);
  static BikeAutopilot Wheelie(float pitch = 30.0f);

  /// Sets throttle, steering, wheelie and revving for this frame.
  void Drive(const ZelController& bike, InputData& in, float dt);

  /// Wheelie: the pitch aimed at this frame, which climbs or sinks toward `holdPitch`.
  float AimedPitch() const { return steep_ ? aim_ : holdPitch; }

  Mode mode = Mode::Cruise;
  /// Cruise speed in km/h.
  float targetKmh = 40.0f;
  /// Wheelie: speed (km/h) at which the front is lifted.
  float liftKmh = 30.0f;
  /// Wheelie: pitch (degrees) held. May be changed during a ride; above `steepPitch` the aim
  /// climbs to it at `climbRate`. On the base bike about 60 is the most that holds: past its
  /// balance point nothing brings the nose back and the bike loops over.
  float holdPitch = 30.0f;
  /// Wheelie: how far ahead the pitch is read (s), since the throttle takes a moment to act.
  float lookAhead = 0.3f;
  /// Wheelie: throttle per degree the pitch read ahead is below the held pitch.
  float pitchGain = 0.1f;
  /// Wheelie: the brake comes in this far (degrees) above the held pitch.
  float brakeAbove = 8.0f;
  /// Wheelie: throttle at the held pitch; a little keeps the back-wheel steering alive.
  float holdThrottle = 0.01f;
  /// Wheelie: counter-steering per rad/s of yaw rate, and its limit.
  float yawGain = 2.0f;
  float maxSteer = 0.3f;

  /// Steep wheelie: aims above this pitch (degrees) are ridden by the steep control.
  float steepPitch = 45.0f;
  /// Steep wheelie: how fast (degrees per second) the aimed pitch follows `holdPitch`, and the
  /// slowest it gets over the last `settleBand` degrees, where an overshoot cannot be taken back.
  float climbRate = 10.0f;
  float settleRate = 1.0f;
  float settleBand = 6.0f;
  /// Steep wheelie: throttle per degree below the aim and per degree/s of pitch rate.
  float steepGain = 0.1f;
  float steepDamping = 0.02f;
  /// Steep wheelie: brake per unit of the same error, used only above `brakePitch`.
  float steepBrakeGain = 1.0f;
  float brakePitch = 60.0f;

 private:
  void DriveSteep(const ZelController& bike, InputData& in, float rate);

  bool lifting_ = false;
  bool havePitch_ = false;
  bool steep_ = false;
  float lastPitch_ = 0.0f;
  float aim_ = 0.0f;
};

}  // namespace Zelvarra
