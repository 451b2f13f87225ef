#pragma once
/// Base of the rig constraints: a component that moves bones after the animation, blended with
/// the animated pose by `weight` (times the weight of the nearest ConstraintRig above it).
/// Constraints apply in the order they were created (template order), every frame.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"
#include "platform/core/Weak.h"

namespace zel {

class Node;
class ConstraintRig;

class RigConstraint : public Component {
 public:
  /// 0..1: 0 leaves the animated pose, 1 applies the constraint fully.
  float weight = 1;

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

  /// weight × the rig's weight, clamped to 0..1.
  float EffectiveWeight() const;
  /// The nearest enabled ConstraintRig at or above this node (null: none).
  ConstraintRig* Rig() const;
  /// Creation order; constraints apply in increasing order.
  long order() const { return order_; }

  // Called by the AnimationSystem.
  void RunApply();
  void RestorePose();

 protected:
  /// Moves the bones for an effective weight w in (0, 1].
  virtual void Apply(float w) = 0;
  /// Declares a node Apply may move, before moving it, so its pose can be restored next frame.
  void Touch(Node* n);

 private:
  // A touched bone may be destroyed before the constraint hands it back (a bike swap).
  struct Touched {
    Weak<Node> node;
    Vec3 beforePos, afterPos;
    Quat beforeRot, afterRot;
  };
  std::vector<Touched> touched_;
  long order_ = 0;
  bool registered_ = false;
};

/// Groups constraints below it under one overall weight.
class ConstraintRig : public Component {
 public:
  /// 0..1, multiplies the weight of every constraint below this node.
  float weight = 1;
  ZEL_FIELDS(weight)
  /// Set by the game while nobody can see the rig: its constraints rest and leave the animated
  /// pose, as at weight 0.
  bool culled = false;
};

}  // namespace zel
