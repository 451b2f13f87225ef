#pragma once
/// Makes a bone follow another node as if it were its child: position and rotation of the
/// source, with an offset in the source's space (the rider's hips following their target).
#include "platform/anim/RigConstraint.h"
#include "platform/core/Weak.h"

namespace zel {

class ParentConstraint : public RigConstraint {
 public:
  /// The bone that follows.
  Weak<Node> constrained;
  /// The node it follows.
  Weak<Node> source;
  /// The bone's position in the source's space, metres.
  Vec3 positionOffset{0};
  /// The bone's rotation relative to the source.
  Quat rotationOffset{1, 0, 0, 0};
  /// When set, the offsets are taken from the poses of the first frame the constraint applies.
  bool maintainOffset = false;
  /// 0..1 each: how much of the followed position and rotation is applied.
  float positionWeight = 1;
  float rotationWeight = 1;
  ZEL_FIELDS(weight, constrained, source, positionOffset, rotationOffset, maintainOffset, positionWeight, rotationWeight)

 protected:
  void Apply(float w) override;

 private:
  bool offsetTaken_ = false;
};

}  // namespace zel
