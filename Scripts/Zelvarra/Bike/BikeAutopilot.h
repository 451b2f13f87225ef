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
  /// "cruise:KMH" or "wheelie".
  static zel::Result<BikeAutopilot> Parse(const std::string& text);
  static BikeAutopilot Cruise(float kmh);
  static BikeAutopilot Wheelie();

  /// Sets throttle, steering, wheelie and revving for this frame.
  void Drive(const ZelController& bike, InputData& in, float dt);

  Mode mode = Mode::Cruise;
  /// Cruise speed in km/h.
  float targetKmh = 40.0f;
  /// Wheelie: speed (km/h) at which the front is lifted.
  float liftKmh = 30.0f;
  /// Wheelie: pitch (degrees) held.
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

 private:
  bool lifting_ = false;
  bool havePitch_ = false;
  float lastPitch_ = 0.0f;
};

}  // namespace Zelvarra
