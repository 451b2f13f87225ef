#pragma once
/// Runs after the frame updates: first the constrained bones go back to the pose they had before
/// last frame's constraints (unless something else moved them since), then every animator
/// evaluates, then every constraint applies in creation order. So constraints never pile up on
/// themselves, and a weight of 0 leaves exactly the animated (or script-set) pose.
#include <vector>

#include "platform/core/EngineSystem.h"

namespace zel {

class Animator;
class RigConstraint;

class AnimationSystem : public EngineSystem {
 public:
  explicit AnimationSystem(Engine& engine) : engine_(engine) {}
  void AfterUpdate(Engine& engine) override;
  /// One animation pass of dt seconds (what AfterUpdate runs with the frame's deltaTime).
  void Evaluate(float dt);

  void Add(Animator* a);
  void Remove(Animator* a);
  void Add(RigConstraint* c);
  void Remove(RigConstraint* c);
  /// Sequence numbers that order constraints by creation.
  long NextOrder() { return ++order_; }
  const std::vector<Animator*>& animators() const { return animators_; }
  const std::vector<RigConstraint*>& constraints() const { return constraints_; }

 private:
  Engine& engine_;
  std::vector<Animator*> animators_;
  std::vector<RigConstraint*> constraints_;
  long order_ = 0;
};

}  // namespace zel
