#pragma once
// The physical rider that takes over from the animated one at a crash. Its root starts as a
// child of the rider; at the first crash it is cut loose and stays a free node. While hidden its
// bodies are kinematic and its colliders out of the world; at a crash they are posed from the
// animated bones and, one frame later, become dynamic with the bike's velocity. Every physics
// step it also keeps an estimate of a remote bike's motion (the network gives only poses) and
// pushes a ragdoll tumbling along the ground.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Scripts/Zelvarra/Player/BoneMatch.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Weak.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"
#include "platform/physics/RigidBody.h"

namespace zel {
class Collider;
}

namespace Zelvarra {

class ZelPlayer;

class ZelRagdoll : public zel::Behaviour {
 public:
  /// Layer of the ragdoll's colliders: they touch neither a bike nor any ragdoll part (the
  /// ragdoll starts inside its bike, and limbs overlap in many poses).
  static constexpr int kRagdollLayer = 3;
  static constexpr int kBoneCount = 19;
  /// The humanoid bones of the rig, in the order of `rbs`.
  static const std::array<std::string, kBoneCount>& BoneNames();

  ZelRagdoll();

  /// The ragdoll's bodies; [0] is the hips (the ground test and the camera follow it).
  std::vector<zel::RigidBody*> rbs;
  /// Ground layers of the ground test.
  uint32_t levelmask = ~((1u << 2) | (1u << kRagdollLayer));
  /// Node of rbs[0].
  zel::Node* t = nullptr;
  /// Animated bone -> ragdoll bone, copied in list order (parents before children).
  std::vector<BoneMatch> bones;
  /// Visible parts, shown only while the ragdoll is out.
  std::vector<zel::Node*> visualts;
  /// The rider; once it is destroyed (its bike gone) a loose ragdoll goes too.
  zel::Weak<ZelPlayer> player;
  /// Chassis pose of the remote bike at the previous physics step.
  zel::Vec3 lastpos{0.0f};
  zel::Quat lastrot{1, 0, 0, 0};
  /// Motion of the remote bike over the last physics step: m/s and rad/s (world).
  zel::Vec3 linVel{0.0f};
  zel::Vec3 angVel{0.0f};
  std::array<std::string, kBoneCount> bonenames;

  ZEL_FIELDS(rbs, levelmask, bones, visualts)

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnFixedUpdate() override;
  void OnDestroy() override;

  /// Cuts the ragdoll loose, poses it as the rider and shows it; its bodies wake a frame later.
  void EnableRagdoll();
  /// Hides and freezes the ragdoll in the rider's pose.
  void DisableRagdoll();
  /// Every ragdoll bone takes its animated bone's world pose.
  void CopyPose();
  void CopyVelocity(const zel::Vec3& velocity, const zel::Vec3& angularVelocity);
  /// Stops every dynamic body, makes all kinematic and poses them as the rider.
  void ResetVelocity();

  /// The remote-bike motion estimate for one step from `pos`/`rot` (also updates lastpos/lastrot).
  void TrackChassis(const zel::Vec3& pos, const zel::Quat& rot, float dt);
  /// The ground push and the air damping of one physics step.
  void GroundStep();

 private:
  zel::Routine PhysicsEnable();
  void Link();
  void ShowVisuals(bool on);
  void SetColliders(bool on);

  std::vector<zel::Collider*> colliders_;
  zel::RoutineId enableRoutine_ = 0;
  bool enabling_ = false;
  bool tracking_ = false;
  bool out_ = false;
};

}  // namespace Zelvarra
