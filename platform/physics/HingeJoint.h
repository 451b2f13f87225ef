#pragma once
/// One rotational freedom about `axis` (the wheel's axle).
#include "platform/physics/Joint.h"
#include "platform/physics/JointSettings.h"

namespace zel {

class HingeJoint : public Joint {
 public:
  bool useLimits = false;
  /// Degrees about the axis, relative to the pose at build time.
  JointLimits limits;
  bool useMotor = false;
  /// Turns body A about the axis relative to body B; positive is the engine's positive rotation
  /// sense about the axis (about +y: a right turn).
  JointMotor motor;
  ZEL_FIELDS(connectedBody, anchor, axis, enableCollision, solverIterations, useLimits, limits, useMotor, motor)

  /// Current angle of A relative to B about the axis, degrees.
  float angle() const;

  btTypedConstraint* Create(btRigidBody& a, btRigidBody& b, const Quat& frameRotA, const Vec3& frameA,
                            const Quat& frameRotB, const Vec3& frameB) override;
  void Update() override;
  Quat FrameRotation() const override;
};

}  // namespace zel
