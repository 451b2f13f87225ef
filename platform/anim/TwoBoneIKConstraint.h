#pragma once
/// Two-bone IK (an arm or a leg): turns `root` and `mid` so that `tip` reaches `target`, bending
/// in the plane of root, target and `hint`. Exact when the target is in reach; otherwise the
/// chain lies straight toward it.
#include "platform/anim/RigConstraint.h"
#include "platform/core/Weak.h"

namespace zel {

class TwoBoneIKConstraint : public RigConstraint {
 public:
  /// The chain's first bone (upper arm); null: the tip's grandparent.
  Weak<Node> root;
  /// The middle bone (forearm); null: the tip's parent.
  Weak<Node> mid;
  /// The end bone (hand).
  Weak<Node> tip;
  /// Where the tip goes (position and rotation).
  Weak<Node> target;
  /// Optional: the middle joint bends toward this node.
  Weak<Node> hint;
  /// 0..1, how far the tip moves from its animated position toward the target's.
  float targetPositionWeight = 1;
  /// 0..1, how far the tip turns from its animated rotation toward the target's.
  float targetRotationWeight = 1;
  /// 0..1, how much the hint (rather than the animated bend) sets the bend plane.
  float hintWeight = 1;
  ZEL_FIELDS(weight, root, mid, tip, target, hint, targetPositionWeight, targetRotationWeight, hintWeight)

 protected:
  void Apply(float w) override;
};

}  // namespace zel
