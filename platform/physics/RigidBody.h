#pragma once
/// A dynamic or kinematic rigid body on a node. The body follows its node: setting the node's
/// world pose (or an ancestor's) teleports the body at the next physics step, keeping its
/// velocities; after each step the body writes its world pose back to its node, so the node's
/// children follow. Bodies on nested nodes each write their own node.
///
/// Authored fields are live: a change takes effect at the next physics step.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"
#include "platform/physics/ForceMode.h"

class btRigidBody;
class btCompoundShape;

namespace zel {

class FieldReader;

class Collider;
class Joint;
class PhysicsWorld;

class RigidBody : public Component {
 public:
  RigidBody();
  ~RigidBody() override;

  /// kg, > 0.
  float mass = 1.0f;
  /// Linear drag, 1/s: each step v <- v / (1 + dt * drag).
  float drag = 0.0f;
  /// Angular drag, 1/s: each step w <- w / (1 + dt * angularDrag).
  float angularDrag = 0.05f;
  /// rad/s; |angular velocity| is clamped to this every step (default 7).
  float maxAngularVelocity = 7.0f;
  /// Solver iterations of the joints that involve this body (the larger of the two bodies'
  /// counts and the world's own wins). Contacts always use the world's count.
  int solverIterations = 6;
  /// Velocity iterations; the solver has a single iteration count, so the larger of
  /// solverIterations and this one is what a joint gets.
  int solverVelocityIterations = 1;
  bool useGravity = true;
  /// Moved only by its node, MovePosition/MoveRotation; pushes dynamic bodies, feels nothing.
  bool isKinematic = false;
  /// When true the centre of mass is the volume-weighted centre of the colliders; setting
  /// centerOfMass through SetCenterOfMass turns this off.
  bool automaticCenterOfMass = true;
  /// Centre of mass in the node's local space, metres (used when automaticCenterOfMass is off).
  Vec3 centerOfMass{0.0f};
  ZEL_FIELDS(mass, drag, angularDrag, maxAngularVelocity, solverIterations, solverVelocityIterations, useGravity,
             isKinematic, automaticCenterOfMass, centerOfMass)
  void CheckFields(FieldReader& r) const;

  /// Linear velocity of the centre of mass, world, m/s.
  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  /// Angular velocity, world axes, rad/s.
  Vec3 angularVelocity() const;
  void SetAngularVelocity(const Vec3& w);
  /// Velocity of the body at a world point, m/s.
  Vec3 GetPointVelocity(const Vec3& worldPoint) const;
  /// Centre of mass in world space.
  Vec3 WorldCenterOfMass() const;
  /// Sets the centre of mass in local space (cheap when unchanged; may be called every step).
  void SetCenterOfMass(const Vec3& local);
  /// The centre of mass in use, local space.
  Vec3 CenterOfMass() const;
  /// Diagonal inertia about the centre of mass in the node's axes, kg·m².
  Vec3 InertiaTensor() const;

  void SetKinematic(bool on);
  bool IsKinematic() const { return isKinematic; }

  /// World pose of the body (its node's pose as of the last step or teleport).
  Vec3 position() const;
  Quat rotation() const;

  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  /// Force in the node's local axes.
  void AddRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  /// Torque about world axes (N·m, or rad/s² etc. by mode).
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  /// Torque about the node's local axes.
  void AddRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  /// Force applied at a world point: also turns the body about its centre of mass.
  void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);

  /// Kinematic: moves to this world position during the next step (sweeping, pushing bodies).
  /// Dynamic: a teleport of the body at the next step.
  void MovePosition(const Vec3& worldPos);
  void MoveRotation(const Quat& worldRot);

  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;

  // Engine plumbing (PhysicsWorld).
  btRigidBody* bullet() const { return body_; }

 private:
  friend class PhysicsWorld;
  friend class Collider;
  friend class Joint;
  PhysicsWorld* world_ = nullptr;
  btRigidBody* body_ = nullptr;
  btCompoundShape* compound_ = nullptr;
  std::vector<Collider*> colliders_;
  std::vector<Joint*> joints_;
  // Settings as last given to the solver, compared every step.
  float appliedMass_ = -1.0f;
  bool appliedKinematic_ = false, appliedGravity_ = true;
  Vec3 appliedCom_{0.0f};
  int appliedIterations_ = 0;
  Vec3 localInertia_{1.0f};
  // Forces accumulated for the next step (world, about the centre of mass).
  Vec3 force_{0.0f}, torque_{0.0f};
  bool hasForces_ = false;
  // Kinematic target.
  Vec3 movePos_{0.0f};
  Quat moveRot_{1, 0, 0, 0};
  bool hasMovePos_ = false, hasMoveRot_ = false, kinematicMoved_ = false;
  // Where a kinematic move ends (centre of mass), reached after the step.
  Vec3 moveEndPos_{0.0f};
  Quat moveEndRot_{1, 0, 0, 0};
  // Node version seen after the last write-back.
  unsigned nodeVersion_ = 0;
  int depth_ = 0;
  bool shapeDirty_ = true;
  Vec3 prevVelocity_{0.0f}, prevAngular_{0.0f};
  // Velocities set before the body exists in the world.
  Vec3 pendingVel_{0.0f}, pendingAng_{0.0f};
};

}  // namespace zel
