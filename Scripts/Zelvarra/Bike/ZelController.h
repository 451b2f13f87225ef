#pragma once
// The bike: three rigid bodies (frame and two wheels) driven by one controller. Turns the input
// record into smoothed inputs every frame, runs the bike's physics every fixed step (drive,
// gears, brakes, grip, steering, lean, wheelie) and publishes the bike's state as plain fields
// for the rider, camera, sound, instruments and network.
#include <vector>

#include "Scripts/GameData/GameData.h"
#include "Scripts/InputHUB/InputData.h"
#include "Scripts/Zelvarra/Player/ZelPlayer.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Curve.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"
#include "platform/physics/Collider.h"

namespace zel {
class FieldReader;
class Node;
class RigidBody;
class Collider;
class HingeJoint;
struct Contact;
}  // namespace zel

namespace Zelvarra {

class ZelFX;

class ZelController : public zel::Behaviour {
 public:
  ZelController() : gearWait(0.2f) {}

  /// Layer of the bike's own colliders, left out of its ground probes.
  static constexpr int kBikeLayer = 2;
  /// The default ray-cast layers of the ground probes: all but the bike layer.
  static constexpr unsigned kProbeLayers = ~(1u << kBikeLayer);

  // Fields in their design order; authored ones come with the bike template.
  zel::Node* tfw = nullptr;
  zel::Node* trw = nullptr;
  zel::Node* tchassis = nullptr;
  zel::Node* fwmesh = nullptr;
  zel::Node* rwmesh = nullptr;
  zel::Node* handlemesh = nullptr;
  zel::Node* pivothandle = nullptr;
  GameData* gamedata = nullptr;
  InputData* inputdata = nullptr;
  ZelPlayer* player = nullptr;
  zel::RigidBody* rb = nullptr;
  zel::RigidBody* fwrb = nullptr;
  zel::RigidBody* rwrb = nullptr;
  zel::HingeJoint* fwjoint = nullptr;
  zel::HingeJoint* rwjoint = nullptr;
  zel::Node* t = nullptr;
  /// Read only by the input hub's steering smoothing.
  float weight = 160.0f;
  /// Top speed in km/h; also the scale of the gear table.
  float maxspeed = 0.0f;
  /// Drive torque on the rear wheel at full throttle (N·m).
  float torque = 0.0f;
  /// Below this speed (m/s) the brake input drives the bike backwards.
  float reverseSpeed = 0.0f;
  /// 0..1, the input of the acceleration curve.
  float gearRatio = 0.0f;
  /// m/s² of velocity change at full brake.
  float brakePower = 15.0f;
  /// Strength of the brake's nose-down angular acceleration in a wheelie.
  float wbrakePower = 10.0f;
  /// Strength of the nose-up balance angular acceleration in a wheelie.
  float balanceForce = 5.0f;
  zel::Vec2 fwgrip{0.0f};
  zel::Vec2 rwgrip{0.0f};
  zel::Vec2 fwgrip_def{0.0f};
  zel::Vec2 rwgrip_def{0.0f};
  /// Radii of the wheel sphere colliders (m).
  float fwheelRadius = 0.0f;
  float rwheelRadius = 0.0f;
  /// Steering angle in degrees at full lock, by speed in m/s.
  zel::Curve steerAngle;
  /// Lean angle in degrees by steering input -1..1.
  zel::Curve leanCurve;
  /// Drive force (N) by gearRatio; evaluated at the negative throttle for reverse.
  zel::Curve acelcv;
  /// Base wheelie angular acceleration (rad/s²).
  float wheeliePowerB = 0.0f;
  /// Angular drag of the main body while the wheelie flag is set, throttle open, closed or braking.
  float wheelieDrag = 0.0f;
  /// Share of the wheelie power by pitch in degrees; none authored means 1 at every pitch.
  /// Gravity's pull on the nose shrinks as it rises, so a power that stays the same throws a
  /// climbing nose over faster than a person can react.
  zel::Curve wheeliePitchCurve;
  /// Pitch of the frame in degrees, nose up positive.
  float wheelieAngle = 0.0f;
  /// Centre of mass of the main body in the root node's local space (m).
  zel::Vec3 centerOfMassOffset{0.0f};
  zel::Vec3 handleLocPos{0.0f};
  float in_steering = 0.0f;
  float in_acceleration = 0.0f;
  float in_revving = 0.0f;
  float smtThrottle = 0.0f;
  /// Handlebar angle in degrees asked for by the rider's animation; 0 = none.
  float animationSteer = 0.0f;
  /// Signed forward speed in km/h.
  float speedKmh = 0.0f;
  /// Normalised engine speed 0..1.
  float rpmN = 0.0f;
  /// Same as speedKmh; on a remote bike written by the network.
  float bikeSpeed = 0.0f;
  int gearcount = 1;
  /// Engaged gear, 1-based; 0 while a shift cuts the drive.
  int currentGear = 0;
  /// 0-based gear for display.
  int visualGear = 0;
  /// Gear the speed calls for, 1..gearcount.
  int currGear = 1;
  int prevGear = 0;
  /// Upper speed of each gear in km/h.
  std::vector<float> gears;
  float baseRPM = 0.0f;
  bool changeGear = false;
  bool isReversing = false;
  bool in_wheelie = false;
  bool crashed = false;
  bool localplayer = false;
  bool onWheelie = false;
  bool lastWheelie = false;
  /// Target roll in degrees, positive leans left.
  float leanAngle = 0.0f;
  float wheeliePowerA = 0.0f;
  float wheelieDir = 1.0f;
  float distWheelHandle = 0.0f;
  float wheelieMod45 = 0.0f;
  float wheelieMod4590 = 0.0f;
  float wheelieMod3060 = 0.0f;
  float speedMod40 = 0.0f;
  zel::Vec3 fwlastpos{0.0f};
  zel::Vec3 rwlastpos{0.0f};
  /// Visible radii of the wheel meshes (m).
  float fwradius = 0.0f;
  float rwradius = 0.0f;
  /// Pitch in degrees above which the tail scrapes.
  float scrapeAngle = 0.0f;
  /// Pitch in degrees at which the bike falls over backwards.
  float fallAngle = 0.0f;
  ZelFX* bikeFX = nullptr;
  /// How long (s) the bike has been stuck: on its side, upside down, or held at walking pace
  /// with the throttle open. At `kStuckSeconds` it counts as crashed.
  float stuckTime = 0.0f;
  static constexpr float kStuckSeconds = 3.0f;
  static constexpr float kWalkingKmh = 6.0f;
  /// Sine of the tilt (60 degrees) past which the frame lies on its side.
  static constexpr float kStuckSideways = 0.866f;
  std::vector<zel::Collider*> normalCol;
  zel::Node* ragbikecol = nullptr;
  zel::Wait gearWait;

  ZEL_FIELDS(tfw, trw, tchassis, fwmesh, handlemesh, pivothandle, gamedata, inputdata, player, weight, maxspeed,
             torque, reverseSpeed, brakePower, wbrakePower, balanceForce, fwgrip, rwgrip, steerAngle, leanCurve,
             acelcv, wheeliePowerB, wheelieDrag, wheeliePitchCurve, centerOfMassOffset, gearcount, scrapeAngle, fallAngle, normalCol,
             ragbikecol)

  /// The tuning values that make physical sense (checked when a bike template loads).
  void CheckFields(zel::FieldReader& r) const;
  /// Gears a bike may have: the gear labels' table holds this many.
  static constexpr int kMaxGears = 8;

  /// A remote bike farther than this from the viewer (the main camera, else the audio listener;
  /// neither: every remote bike) rides with light physics: its wheel hinges at the world's
  /// iteration count instead of 20 and its ground probes every other step. Back to full detail
  /// inside kNearRemote. A local bike always rides with full detail.
  static constexpr float kFarRemote = 60.0f;
  static constexpr float kNearRemote = 50.0f;
  /// True while this (remote) bike rides with light physics.
  bool lightPhysics() const { return light_; }

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnFixedUpdate() override;
  void OnContact(const zel::Contact& contact) override;

  /// Puts the crashed bike on the respawn point nearest to where it lies, or to the map's start.
  void ResetBike(bool startpoint);
  void CrashBike();
  void ChangeColliders(bool norm, bool rag);
  zel::Routine ChangeCurrentGear();
  zel::Routine WaitBikeStop();
  zel::Routine ResetingBike(zel::Vec3 position, zel::Quat rotation);

  /// One physics step (run from the fixed update, before the physics world integrates).
  void PhysicsStep(float dt);
  /// The frame update's input smoothing for a local bike.
  void UpdateLocalInputs(float dt);

  // The step's formulas, on their own so they can be checked without a world.
  /// floor(1/gearcount * (i+1) * maxspeed) for each gear, in single precision.
  static std::vector<float> BuildGearTable(int gearcount, float maxspeed);
  /// 0-based display gear: the last i with speed > gears[i] - 2, capped at n - 1.
  static int VisualGearFor(const std::vector<float>& gears, float speedKmh);
  /// Target engine speed 0.1..1 for the display gear's upper speed g.
  static float BaseRpmFor(float speedKmh, float g);
  /// Gear the speed fraction calls for, 1..gearcount.
  static int GearFor(float frac, int gearcount);
  /// clamp01((V + gearcount) / gearcount - currGear), V in m/s.
  static float GearRatioFor(float speedMs, int gearcount, int currGear);
  /// 0.6 + 0.4 (1 - frac) below top speed, else 0.
  static float DriveFactor(float speedKmh, float maxspeed);
  /// 1.25 x the authored grip below 10 km/h, the authored grip above 40 km/h, linear between.
  static zel::Vec2 GripForSpeed(const zel::Vec2& authored, float speedKmh);
  /// The handlebar's local rotation for the steering angle psi (degrees) and the rider's animated
  /// angle: psi alone when the rider asks for none, else halfway between the two.
  static zel::Quat BarRotation(float animationSteer, float psi);
  /// Lean target in degrees from the lean curve's value at the steering input.
  static float LeanTargetFor(float leanCurveValue, float speedKmh, float wheelieMod45);
  struct WheelieFactors {
    float mod45, mod3060, mod4590, k90;
  };
  static WheelieFactors WheelieFactorsFor(float pitch);
  /// The throttle ramp: toward clamp(throttle, -1, 1) by at most 4 per second.
  static float RampThrottle(float smt, float throttle, float dt);
  /// The wheelie power's share at pitch p: the template's curve, or 1 without one.
  static float WheeliePitchShare(const zel::Curve& curve, float p);

 private:
  // The physics step's parts, in the order it runs them.
  void CompressFork();
  void MeasureSpeed();
  void UpdateGripAndEngine(float dt);
  /// Points the front wheel; returns the steering angle at full lock for speed V.
  float AimFrontWheel(const zel::Vec3& hC, float V);
  void ShiftGears();
  void DriveAndBrake(float V, float brake, float omegaR, float dt);
  void TurnHandlebar(float steer);
  /// Pitch, scrape, fall and the wheelie factors; returns k90.
  float MeasurePitch();
  void FrontSideGrip();
  void RearContact(float k90);
  void WheelieDrive(float V, float brake, float steer);
  void Lean(const zel::Vec3& hC);
  void UpdateWheelieState();
  bool IsStuck() const;
  void CheckStuck(float dt);
  /// `slot` names the call site (0 front, 1 rear, 2 front in a wheelie): with light physics a
  /// probe is cast every other step and its last answer used in between.
  bool GroundProbe(zel::Node* wheel, float length, int slot);
  void SpinRemoteWheels();
  /// Light or full physics for a remote bike by its distance from the viewer, re-checked twice a second.
  void ChooseRemoteDetail();
  void SetLightPhysics(bool light);
  bool light_ = false;
  int detailCountdown_ = 0;
  unsigned probeStep_ = 0;
  bool probeHit_[3] = {true, true, true};
};

}  // namespace Zelvarra
