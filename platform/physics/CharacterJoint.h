#pragma once
/// A ragdoll joint: no linear freedom; twist about `axis` between two limits, swing about
/// `swingAxis` and about the third axis each within a symmetric limit.
#include "platform/physics/Joint.h"
#include "platform/physics/JointSettings.h"

namespace zel {

class CharacterJoint : public Joint {
 public:
  Vec3 swingAxis{0.0f, 1.0f, 0.0f};
  /// Degrees, -180..lowTwist..highTwist..180.
  float lowTwistLimit = -20.0f;
  float highTwistLimit = 70.0f;
  /// Degrees about swingAxis, 0..89.
  float swing1Limit = 40.0f;
  /// Degrees about axis x swingAxis, 0..89.
  float swing2Limit = 40.0f;
  ZEL_FIELDS(connectedBody, anchor, axis, enableCollision, solverIterations, swingAxis, lowTwistLimit,
             highTwistLimit, swing1Limit, swing2Limit)

  btTypedConstraint* Create(btRigidBody& a, btRigidBody& b, const Quat& frameRotA, const Vec3& frameA,
                            const Quat& frameRotB, const Vec3& frameB) override;

 protected:
  Vec3 SecondaryAxis() const override { return swingAxis; }
};

}  // namespace zel
