#pragma once
/// Turns a bone so that one of its local axes points at a target (the rider's head looking
/// ahead). The turn is the shortest one from the animated pose, so the bone keeps its twist.
#include "platform/anim/RigConstraint.h"
#include "platform/core/Weak.h"

namespace zel {

class AimConstraint : public RigConstraint {
 public:
  /// The bone that turns.
  Weak<Node> constrained;
  /// What it looks at.
  Weak<Node> target;
  /// The bone's local axis that points at the target (need not be unit length).
  Vec3 aimAxis{0, 0, 1};
  /// Degrees 0..180: the largest turn away from the animated pose.
  float maxAngle = 180;
  ZEL_FIELDS(weight, constrained, target, aimAxis, maxAngle)

 protected:
  void Apply(float w) override;
};

}  // namespace zel
