#pragma once
// The game camera behind the local bike: a chase view with a touch orbit, speed-dependent
// heading smoothing, side sway and shake, or the rider's head in first person. In a crash it
// follows the ragdoll's hips. Runs after all frame updates, once bound to a bike by InitCam.
#include <array>

#include "Scripts/InputHUB/InputData.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Weak.h"
#include "platform/core/Math.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/UiImage.h"


namespace Zelvarra {

class ZelController;
class ZelPlayer;

class ZelCam : public zel::Behaviour {
 public:
  /// [0] rear wheel mesh, [1] front wheel mesh of the bound bike.
  std::array<zel::Weak<zel::MeshRenderer>, 2> wheels{};
  zel::Weak<zel::Node> biket;
  zel::Weak<zel::Node> rearWheel;
  zel::Node* t = nullptr;
  /// Metres the framing point is moved ahead of the bike along its heading.
  float front_offset = 0.8f;
  /// Camera height above the framing point, metres.
  float cam_height = 1.8f;
  /// Height of the look-at point above the framing point, metres.
  float cam_lookheight = 1.4f;
  /// Horizontal distance behind the framing point, metres.
  float cam_dist = 2.6f;
  zel::Vec3 origin{0.0f};
  zel::Vec3 campos{0.0f};
  zel::Vec3 lookpos{0.0f};
  /// Smoothed heading term, degrees.
  float smooth_angle = 0.0f;
  float anglevel = 0.0f;
  /// Bike speed this frame, km/h.
  float bike_vel = 0.0f;
  /// Seconds without orbit input before the orbit returns behind the bike.
  float returnTime = 5.0f;
  /// Smoothing time of the orbit angle, seconds.
  float orbitReturnTime = 0.5f;
  /// Orbit angle asked for, degrees.
  float orbitTarget = 0.0f;
  /// Smoothed orbit angle, degrees.
  float orbitangle = 0.0f;
  float orbitvel = 0.0f;
  /// Seconds since the last orbit input.
  float orbitTimer = 5.0f;
  /// Smoothed steering for the side sway.
  float xsway = 0.0f;
  zel::Weak<ZelController> bike;
  zel::Weak<ZelPlayer> player;
  /// Icons of the orbit-lock button.
  zel::Texture* lockedUI = nullptr;
  zel::Texture* unlockedUI = nullptr;
  /// The lock button's image.
  zel::UiImage* lockIMG = nullptr;
  /// The orbit-lock button, shown while the view is orbited.
  zel::Weak<zel::Node> lockCam;
  /// True once bound to a bike; nothing happens while false.
  bool initialized = false;
  bool isFPV = false;
  /// The orbit does not return behind the bike by itself.
  bool locked = false;
  InputData* input = nullptr;
  /// The node followed this frame (bike or ragdoll hips).
  zel::Weak<zel::Node> tempTarget;
  /// The hips body followed in a crash; when empty, the first body of the rider's ragdoll.
  zel::Weak<zel::RigidBody> ragdollHips;
  /// Metres the camera rises in a full wheelie (its look point stays), framing the lifted front.
  float wheelieLift = 0.6f;
  /// Smoothed wheelie factor of the lift, 0..1.
  float wheelieView = 0.0f;
  ZEL_FIELDS(front_offset, cam_height, cam_lookheight, cam_dist, returnTime, orbitReturnTime, lockedUI, unlockedUI,
             lockIMG, lockCam, initialized, locked, input, ragdollHips, wheelieLift)

  void OnLateUpdate() override;
  void OnDestroy() override;

  /// Binds the camera to the local player's bike.
  void InitCam(ZelController* bike);
  /// View-changed listener of the camera manager.
  void SwitchCamera(bool fpv);
  /// The orbit-lock button.
  void LockCam();
  /// The bound bike has a rider with a head to look from.
  bool HasRiderHead() const;

  /// Heading smoothing time for a speed, seconds: 0.6 to 30 km/h, easing to 0.25 from 80.
  static float HeadingSmoothTime(float kmh);
  struct Shake {
    /// Noise frequency factor and amplitude in degrees.
    float frequency, amplitude;
  };
  static Shake ShakeFor(float kmh);

 private:
  void FirstPerson(bool crashed);
  void ThirdPerson(bool crashed, float dt);
  zel::RigidBody* HipsBody() const;
  bool listening_ = false;
};

}  // namespace Zelvarra
