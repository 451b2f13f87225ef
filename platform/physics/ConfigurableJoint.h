#pragma once
/// Six freedoms, each locked, limited or free, with a position drive per linear axis. The
/// axes are the joint frame's: x = `axis`, y = `secondaryAxis` (orthogonalised), z = x cross y.
#include "platform/physics/Joint.h"
#include "platform/physics/JointSettings.h"

namespace zel {

class ConfigurableJoint : public Joint {
 public:
  Vec3 secondaryAxis{0.0f, 1.0f, 0.0f};
  JointMotion xMotion = JointMotion::Free;
  JointMotion yMotion = JointMotion::Free;
  JointMotion zMotion = JointMotion::Free;
  JointMotion angularXMotion = JointMotion::Free;
  JointMotion angularYMotion = JointMotion::Free;
  JointMotion angularZMotion = JointMotion::Free;
  /// Distance each limited linear axis may move from the anchor, metres.
  float linearLimit = 0.0f;
  /// Degrees for each limited angular axis (y and z below 90).
  JointLimits angularXLimit{-45.0f, 45.0f};
  JointLimits angularYLimit{-45.0f, 45.0f};
  JointLimits angularZLimit{-45.0f, 45.0f};
  /// Position drives along the frame's x, y, z.
  JointDrive xDrive, yDrive, zDrive;
  /// Where the drives pull body A's anchor, metres, in the joint frame relative to its rest.
  Vec3 targetPosition{0.0f};
  ZEL_FIELDS(connectedBody, anchor, axis, enableCollision, solverIterations, secondaryAxis, xMotion, yMotion,
             zMotion, angularXMotion, angularYMotion, angularZMotion, linearLimit, angularXLimit, angularYLimit,
             angularZLimit, xDrive, yDrive, zDrive, targetPosition)

  btTypedConstraint* Create(btRigidBody& a, btRigidBody& b, const Quat& frameRotA, const Vec3& frameA,
                            const Quat& frameRotB, const Vec3& frameB) override;
  void Update() override;

 protected:
  Vec3 SecondaryAxis() const override { return secondaryAxis; }
};

}  // namespace zel
