#pragma once
// A rider that plays as a person at a keyboard does: it sees the bike a reaction time late and
// presses keys on or off (wheelie, throttle, brake, the two arrows). The keys go through the same
// merge as the input hub's, so the bike gets what a player's keyboard gives it. For tools and
// tests: with it a wheelie can be tuned for the controls people have.
#include <deque>

namespace Zelvarra {

class InputData;
class ZelController;

class PersonRider {
 public:
  /// What the rider sees of the bike at one moment.
  struct Sight {
    float time = 0.0f;
    float pitch = 0.0f;
    float speedKmh = 0.0f;
    /// Heading in degrees about world up, from +z toward +x.
    float yaw = 0.0f;
  };
  /// The keys held this frame.
  struct Keys {
    bool wheelie = false, throttle = false, brake = false;
    /// -1 left arrow, 0 none, +1 right arrow.
    int arrows = 0;
  };

  /// How late (s) the rider sees the bike.
  float reaction = 0.2f;
  /// Speed (km/h) built on the throttle before the wheelie key goes down.
  float liftKmh = 30.0f;
  /// The rider reads the pitch this far (s) ahead from the way the nose is moving.
  float lookAhead = 0.3f;
  /// Pitch band (degrees, read ahead): below `low` the wheelie key is held, above `high` let go,
  /// above `brakeAt` the brake is pressed as well.
  float low = 20.0f;
  float high = 30.0f;
  float brakeAt = 45.0f;
  /// In a wheelie below this speed (km/h) the throttle is held with the nose inside the band, so
  /// the speed the wheelie needs comes back.
  float minKmh = 20.0f;
  /// Above this speed (km/h) in a wheelie the brake goes on whenever the wheelie key is up: the
  /// key is the throttle too, so a long wheelie would otherwise run the street out from under it.
  float maxKmh = 32.0f;
  /// The heading aimed at turns this fast (degrees per second, positive to the right): a wide
  /// circle keeps a long ride near the start. The arrows come on `headingBand` degrees off it.
  float turnRate = 0.0f;
  float headingBand = 4.0f;
  /// When set, the heading (degrees) aimed at instead of the circle: a course ridden point by point.
  bool followCourse = false;
  float courseYaw = 0.0f;

  /// Looks at the bike, decides the keys and writes them into the input record.
  void Drive(const ZelController& bike, InputData& in, float dt);
  const Keys& keys() const { return keys_; }
  /// Heading (degrees) the rider aims at now.
  float AimedYaw() const { return followCourse ? courseYaw : startYaw_ + turnRate * clock_; }

  /// The rule on its own: keys for what was seen (`then`, and `before` a moment earlier).
  Keys Decide(const Sight& before, const Sight& then, bool riding) const;

 private:
  std::deque<Sight> seen_;
  Keys keys_;
  float clock_ = 0.0f;
  float startYaw_ = 0.0f;
  float steerVel_ = 0.0f;
  bool started_ = false;
  bool lifted_ = false;
};

}  // namespace Zelvarra
