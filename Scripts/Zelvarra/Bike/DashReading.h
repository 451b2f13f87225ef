#pragma once
// What the bike's instruments read. On the road: the controller's published speed and throttle.
// After a crash the physics step stops and leaves them at their crash values, so the dash reads
// the frame's own motion instead, and nothing once the bike lies still or the fall screen is up
// (the HUD's 0).
namespace Zelvarra {

class ZelController;

class DashReading {
 public:
  /// Signed km/h along the bike's forward axis: `bikeSpeed`, or while crashed the frame body's
  /// speed, 0 below `kRestMs` and once the fall screen shows.
  static float Speed(const ZelController& moto);
  /// Smoothed throttle -1..1: `smtThrottle`, 0 while crashed (the controls are let go).
  static float Throttle(const ZelController& moto);
  /// False for a remote bike far from the viewer (it rides with light physics): nobody is near
  /// enough to read its dash, so its instruments stay as they are until it comes near.
  static bool Readable(const ZelController& moto);
  /// m/s under which a crashed bike counts as lying still (the crash wait's own threshold).
  static constexpr float kRestMs = 1.0f;
};

}  // namespace Zelvarra
