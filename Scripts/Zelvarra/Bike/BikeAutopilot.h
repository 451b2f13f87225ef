#pragma once
// Simple riders for tools and tests: they write the input record as a player would, from what
// the bike publishes (speed, pitch). Not part of a normal ride.
#include <string>

#include "Scripts/Zelvarra/Bike/PersonRider.h"
#include "platform/core/Result.h"

namespace Zelvarra {

class InputData;
class ZelController;

class BikeAutopilot {
 public:
  enum class Mode { Cruise, Wheelie, Person };
  /// "cruise:KMH", "wheelie", "wheelie:DEGREES" (the pitch held) or "person" (a wheelie ridden
  /// with keys and a reaction time, see PersonRider).
  static zel::Result<BikeAutopilot> Parse(const std::string& text);
  static BikeAutopilot Cruise(float kmh);
  static BikeAutopilot Wheelie(float pitch = 30.0f);

  /// Sets throttle, steering, wheelie and revving for this frame.
  void Drive(const ZelController& bike, InputData& in, float dt);

  /// Wheelie: the pitch aimed at this frame, which climbs or sinks toward `holdPitch`.
  float AimedPitch() const { return steep_ ? aim_ : recovering_ ? recoverPitch : holdPitch; }

  Mode mode = Mode::Cruise;
  /// Person: the rider at the keys.
  PersonRider person;
  /// Cruise speed in km/h.
  float targetKmh = 40.0f;
  /// Wheelie: speed (km/h) at which the front is lifted.
  float liftKmh = 30.0f;
  /// Wheelie: the pace (km/h) of a wheelie under the steep range; 0: none. The throttle that
  /// holds a low nose up also drives the bike, so without a pace the wheelie runs toward the top
  /// speed. Over the pace, once the nose is up within `paceAt` degrees of the held pitch, the
  /// brake goes on and stays until the speed is `paceBand` km/h under the pace or the nose is
  /// down to `paceFloor` degrees, as a person at the keys lets a long wheelie's speed off; the
  /// nose dips and climbs again. Not while a steep hold or its recovery builds speed on purpose.
  float maxKmh = 0.0f;
  float paceAt = 12.0f;
  float paceBand = 4.0f;
  float paceFloor = 5.0f;
  /// Wheelie: pitch (degrees) held. May be changed during a ride; above `steepPitch` the aim
  /// climbs to it at `climbRate`. On the base bike the nose balances near 60; above that only
  /// the brake holds it, which bleeds speed, so such a hold lasts a few seconds at a time.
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
  /// Wheelie: yaw rate (rad/s, positive to the right) asked for, to follow a course; the bar
  /// given per rad/s of it before the counter-steer on what is missing.
  float yawRateAim = 0.0f;
  float yawFeed = 2.5f;

  /// Steep wheelie: aims above this pitch (degrees) are ridden by the steep control.
  float steepPitch = 45.0f;
  /// Steep wheelie: how fast (degrees per second) the aimed pitch follows `holdPitch`, and the
  /// slowest it gets over the last `settleBand` degrees, where an overshoot cannot be taken back.
  float climbRate = 10.0f;
  float settleRate = 1.0f;
  float settleBand = 6.0f;
  /// Steep wheelie: throttle per degree below the aim and per degree/s of pitch rate, and how
  /// fast (throttle per degree-second) a steady part is learnt.
  float steepGain = 0.1f;
  float steepDamping = 0.02f;
  float steepLearn = 0.02f;
  /// Steep wheelie: counter-steering per rad/s of roll about the horizontal heading (on top of
  /// `yawGain`), and the limit of the bar there.
  float steepRollGain = 2.0f;
  float steepMaxSteer = 0.6f;
  /// Steep wheelie: above `brakePitch` the nose is held with the brake. What is asked is a
  /// nose-down angular acceleration (rad/s^2) per degree above the aim, per degree/s of climb,
  /// and a slow part that learns what holding the nose at the aim takes; the brake that gives it
  /// follows from the bike's own brake torque there (`wbrakePower` x wheelieMod4590). Throttle
  /// and coasting hold the nose until it is `brakeBand` degrees above the aim.
  float brakePitch = 60.0f;
  float brakeBand = 3.0f;
  float brakeStiffness = 1.5f;
  float brakeDamping = 0.3f;
  float brakeLearn = 1.0f;
  /// Steep wheelie: the aim climbs this fast (degrees per second) above `brakePitch`, where the
  /// brake takes an overshoot back.
  float braceRate = 3.0f;
  /// Steep wheelie: how fast (degrees per second) the aim sinks toward a lower `holdPitch`.
  float sinkRate = 4.0f;
  float sinkThrottle = 0.1f;
  /// Steep wheelie: below `steepMinKmh` the nose is brought down to `recoverPitch` until the
  /// speed is back above `steepResumeKmh`.
  float steepMinKmh = 25.0f;
  float steepResumeKmh = 50.0f;
  float recoverPitch = 30.0f;

 private:
  void DriveSteep(const ZelController& bike, InputData& in, float hold, float rate, float dt);

  bool lifting_ = false;
  bool pacing_ = false;
  bool havePitch_ = false;
  bool steep_ = false;
  bool recovering_ = false;
  float lastPitch_ = 0.0f;
  float aim_ = 0.0f;
  float holdBrake_ = 0.0f;
  float holdGas_ = 0.0f;
};

}  // namespace Zelvarra
