#pragma once
// The rider on a bike: reads the bike's attitude, speed and the input record, keeps the
// animation state machine, drives the animator's parameters and triggers, and places the IK
// targets (head, hips, chest, arms, legs) from the stored pose of its state. The same class
// serves the local rider (it decides its own state) and remote riders (SetNewState).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Scripts/InputHUB/InputData.h"
#include "Scripts/Zelvarra/Player/AnimState.h"
#include "Scripts/Zelvarra/Player/RigData.h"
#include "platform/anim/AimConstraint.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ParentConstraint.h"
#include "platform/anim/RotationConstraint.h"
#include "platform/anim/TwoBoneIKConstraint.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"
#include "platform/core/Weak.h"
#include "platform/render/MeshRenderer.h"

namespace zel {
class RigidBody;
class ConstraintRig;
class MeshRenderer;
}

namespace Zelvarra {

class ZelController;
class ZelRagdoll;

class ZelPlayer : public zel::Behaviour {
 public:
  AnimState state = AnimState::Idle;
  RigData* rd = nullptr;
  /// [0] first-person body, [1] third-person body, [2] parts shown in both views.
  std::array<zel::Node*, 3> playermesh{};
  std::vector<zel::Node*> fingers;
  std::vector<zel::Quat> fingersRot;
  float targetSitStanding = 0;
  zel::Node* t = nullptr;
  zel::Node* pm = nullptr;
  ZelController* moto = nullptr;
  zel::Animator* anim = nullptr;
  zel::RigidBody* pmPivot = nullptr;
  zel::RigidBody* pmRB = nullptr;
  /// Degrees of animated handlebar offset asked of the bike.
  float animOverrideSteering = 0;
  float steervel = 0;
  float openhand = 0;
  float sitStanding = 0;
  float wheelie = 0;
  /// km/h, signed.
  float speed = 0;
  /// Degrees, nose up positive.
  float stuntAngle = 0;
  zel::Vec3 fwd{0, 0, 1};
  /// Ground layers of the trick-B hand ray.
  uint32_t levelmask = 0;
  bool localplayer = false;
  /// While set the body-mass step is skipped.
  bool crashed = false;
  float rhandweight = 0, lhandweight = 0, lfootweight = 0, rfootweight = 0;
  float tgtHeadWeight = 0, headWeight = 0;
  float tgtHipWeight = 0, hipWeight = 0;
  float tgtChestWeight = 0, chestWeight = 0;
  int rhandhash = 0, lhandhash = 0, lfoothash = 0, rfoothash = 0, leanhash = 0, idlehash = 0, starthash = 0,
      reversehash = 0, ridinghash = 0, trickAhash = 0, trickBhash = 0;
  float handTurnDir = 0, tgtHandDir = 0;
  bool EDITMODE = false;
  bool CheckSavedPose = false;
  bool AnimOnly = false;
  std::string currentState;
  float overrideLean = 0;
  zel::Vec3 hippos{0.0f}, hipGF{0.0f}, lfootpos{0.0f}, lfoothintpos{0.0f}, rfootpos{0.0f}, rfoothintpos{0.0f},
      lhandpos{0.0f}, lhandhintpos{0.0f}, rhandpos{0.0f}, rhandhintpos{0.0f};
  zel::Quat hiprot{1, 0, 0, 0}, chestrot{1, 0, 0, 0}, lfootrot{1, 0, 0, 0}, rfootrot{1, 0, 0, 0},
      lhandrot{1, 0, 0, 0}, rhandrot{1, 0, 0, 0};
  zel::Quat rhandgripBaseRot{1, 0, 0, 0}, lhandgripBaseRot{1, 0, 0, 0};
  zel::Node* hips = nullptr;
  zel::Node* chest = nullptr;
  zel::Node* lookAim = nullptr;
  zel::Node *lfoottarget = nullptr, *lfoothint = nullptr, *rfoottarget = nullptr, *rfoothint = nullptr;
  zel::Node *lhandtarget = nullptr, *lhandhint = nullptr, *rhandtarget = nullptr, *rhandhint = nullptr;
  zel::Node* handgripR = nullptr;
  zel::Node* handgripL = nullptr;
  zel::AimConstraint* headIK = nullptr;
  zel::ParentConstraint* hipIK = nullptr;
  zel::RotationConstraint* chestIK = nullptr;
  zel::TwoBoneIKConstraint *armLIK = nullptr, *armRIK = nullptr, *legLIK = nullptr, *legRIK = nullptr;
  /// Metres of the dragged hand above the ground.
  float handOffsetY = 0;
  /// No transition runs on the animator's first layer.
  bool canChangeState = false;
  zel::Node* headPivot = nullptr;
  zel::Node* headRagPivot = nullptr;
  /// Set by the ragdoll when it is built; null until then.
  ZelRagdoll* _ragdoll = nullptr;
  zel::MeshRenderer* ragdollMesh = nullptr;
  InputData* input = nullptr;
  float lookSteer = 0;
  bool raspou = false;

  // Authored with the rider template (the rest are runtime state).
  ZEL_FIELDS(state, rd, playermesh, fingers, targetSitStanding, levelmask, localplayer, crashed, EDITMODE,
             CheckSavedPose, AnimOnly, overrideLean, hips, chest, lookAim, lfoottarget, lfoothint, rfoottarget,
             rfoothint, lhandtarget, lhandhint, rhandtarget, rhandhint, handgripR, handgripL, headIK, hipIK, chestIK,
             armLIK, armRIK, legLIK, legRIK, handOffsetY, headPivot, headRagPivot, ragdollMesh, input)

  // Pose blend durations in seconds on entering each state (the clips' settle times).
  std::array<float, kAnimStateCount> blendTimes{0.35f, 0.35f, 0.3f, 0.3f, 0.35f, 0.35f, 0.4f, 0.45f};

  void OnCreate() override;
  void OnUpdate() override;
  void OnLateUpdate() override;
  void OnFixedUpdate() override;

  /// Once, after the bike is spawned and `localplayer` is set.
  void StartPlayer();
  /// Remote riders: follow the replicated state.
  void SetNewState(int newstate);
  void GoToIdle();
  void GoToReverse();
  void GoToRiding();
  void GoToWheelie();
  void GoToTrickA();
  void GoToTrickB();
  void SitOrStand();
  void ResetTriggers();
  void SetBodyWeight(float hipsW, float chestW, float headW);
  /// Target weights (hips, chest, head) of the body's constraints in a state.
  static zel::Vec3 BodyWeightsFor(AnimState s);

  /// The crash hand-over (local bike only): true gives the body to the ragdoll, false takes it back.
  void SwitchAnimRagdoll(bool crashed);
  /// The same hand-over for the riders of other players.
  void SwitchRemoteAnimRagdoll(bool crashed);
  /// Shows the body meshes for the current camera view.
  void SwitchPlayerMesh();

  // Poses.
  void LoadSavedPose(AnimState animstate);
  /// Blends the current pose toward the stored pose of the current state over t seconds.
  void SetPose(float t);
  void CreatePM();
  void EnablePM();
  void DisablePM();
  void ProcessPlayerMass();

  /// Hip roll factor for a wheelie factor w and a sit/stand factor s (both clamped to 0..1).
  static float HipRollFactor(float w, float s);
  /// Throttle twist of the right grip in degrees for the bike's acceleration input.
  static float ThrottleTwist(float acceleration);
  /// The hip offset from the velocities of the two chassis points, already in rider space.
  static zel::Vec3 HipOffsetFrom(const zel::Vec3& lowerMinusUpperLocal);
  /// True while the camera manager shows the first-person view (no manager: never).
  static bool FirstPersonView();

  /// Number of pose blends still running (tests and tools).
  int runningBlends = 0;

 private:
  void ComputeHashes();
  zel::Routine PoseBlend(float d);
  /// The rider's horizontal right axis; sets fwd, stuntAngle and the roll.
  zel::Vec3 ReadAttitude();
  /// -1..1 from the roll, or the authored lean in authoring mode.
  float MeasureLean();
  void TakeRidingPositionRequest();
  void EaseSitAndHands(float dt);
  void AimHead();
  void ApplyPose(float lean);
  void UpdateWeights();
  void TrickBHand(const zel::Vec3& R);
  void UpperBodyLean();
  /// The chest (and hips) leaning into a wheelie, written to the bones.
  void PoseUpperBody();
  void LeaveTrickB();
  void Fire(int hash);
  void OnEnteredState();
  void HandleIdle();
  void HandleReverse();
  void HandleRiding();
  void HandleWheelie();
  void HandleTrickA();
  void HandleTrickB();
  void SetTwinFlag(bool a);

  bool started_ = false;
  long startedFrame_ = 0;
  // A remote rider's rigs rest while none of its meshes was drawn in the last frame, and its
  // bones are posed only every kUnseenPoseFrames frames (so one coming into view is never far
  // off its pose); returns whether the bones are posed this frame.
  bool CullUnseenRigs();
  static constexpr int kUnseenPoseFrames = 8;
  /// Brings an unposed rider's bones up to the current pose at once (a crash hands them to the ragdoll).
  void PoseNow();
  bool posed_ = true;
  int poseSlot_ = 0;
  std::vector<zel::Weak<zel::ConstraintRig>> rigs_;
  std::vector<zel::Weak<zel::MeshRenderer>> looks_;
  float lean_ = 0;
  /// Degrees, from the last ReadAttitude.
  float roll_ = 0;
  AnimState lastBlendState_ = AnimState::Idle;
  bool blendPending_ = false;
};

}  // namespace Zelvarra
