#pragma once
/// Base of the joints. A joint lives on the node of its body (body A) and holds it to
/// `connectedBody` (body B; null: the world). Its frame is `anchor` and `axis` in A's local
/// space; B's side of the frame is taken from the two bodies' poses when the joint is built.
/// SetAxis re-aims the joint: the current relative rotation of the bodies becomes the joint's
/// rest rotation (the connected anchor stays), which is what a body turned by code every step
/// (a steered wheel) needs.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include <string>
#include <vector>

#include "platform/core/Reflect.h"
#include "platform/core/Weak.h"

class btTypedConstraint;
class btRigidBody;

namespace zel {

class RigidBody;
class PhysicsWorld;

class Joint : public Component {
 public:
  Joint();
  ~Joint() override;

  /// Body B (null: fixed to the world). Once B is destroyed the joint stays unbuilt until it is
  /// given another body.
  Weak<RigidBody> connectedBody;
  /// Joint origin in this node's local space, metres.
  Vec3 anchor{0.0f};
  /// Main axis in this node's local space (hinge axis, twist axis).
  Vec3 axis{1.0f, 0.0f, 0.0f};
  /// Contacts between the two joined bodies (off by default).
  bool enableCollision = false;
  /// Solver iterations of this joint; 0 takes the bodies' counts.
  int solverIterations = 0;

  /// Sets the axis and re-aims the joint at the next physics step (may be called every step).
  void SetAxis(const Vec3& localAxis);
  /// Rebuilds the joint from the current poses at the next physics step.
  void Rebuild();
  /// The body on this node (null until the world has it).
  RigidBody* body() const { return bodyA_; }
  bool IsBuilt() const { return constraint_ != nullptr; }

  void OnEnable() override;
  void OnDisable() override;

  // Engine plumbing (PhysicsWorld).
  btTypedConstraint* bullet() const { return constraint_; }
  /// Makes the constraint between A and B (B may be the world's fixed body); frames in each
  /// body's centre-of-mass space.
  virtual btTypedConstraint* Create(btRigidBody& a, btRigidBody& b, const Quat& frameRotA, const Vec3& frameA,
                                    const Quat& frameRotB, const Vec3& frameB) = 0;
  /// Pushes limits, motors and drives into the live constraint (every step).
  virtual void Update() {}
  /// Rotation of the joint frame in A's space: columns main axis, secondary axis, their cross.
  virtual Quat FrameRotation() const;

 protected:
  /// Secondary axis for the frame (perpendicular to axis after orthogonalising).
  virtual Vec3 SecondaryAxis() const { return Vec3(0, 1, 0); }

 private:
  friend class PhysicsWorld;
  friend class RigidBody;
  PhysicsWorld* world_ = nullptr;
  btTypedConstraint* constraint_ = nullptr;
  RigidBody* bodyA_ = nullptr;
  RigidBody* bodyB_ = nullptr;
  // Frames in each body's centre-of-mass space.
  Vec3 frameAPos_{0.0f}, frameBPos_{0.0f};
  Quat frameARot_{1, 0, 0, 0}, frameBRot_{1, 0, 0, 0};
  bool reaim_ = false;
  bool dirty_ = true;
  bool inWorld_ = false;
};

}  // namespace zel
