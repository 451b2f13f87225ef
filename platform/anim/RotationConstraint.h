#pragma once
/// Makes a bone take a source node's world rotation (times an offset), blended by weight.
#include "platform/anim/RigConstraint.h"
#include "platform/core/Weak.h"

namespace zel {

class RotationConstraint : public RigConstraint {
 public:
  /// The bone that turns.
  Weak<Node> constrained;
  /// The node whose rotation it follows.
  Weak<Node> source;
  /// The bone's rotation relative to the source.
  Quat rotationOffset{1, 0, 0, 0};
  /// When set, the offset is taken from the poses of the first frame the constraint applies.
  bool maintainOffset = false;
  ZEL_FIELDS(weight, constrained, source, rotationOffset, maintainOffset)

 protected:
  void Apply(float w) override;

 private:
  bool offsetTaken_ = false;
};

}  // namespace zel
