/*
 * Keeps the lists of active animators and rig constraints and runs one restore, evaluate, apply
 * pass over them per update; adding the same pointer twice has no effect.
 */
#include "platform/anim/AnimationSystem.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/anim/RigConstraint.h"
#include "platform/core/Engine.h"

namespace zel {

void AnimationSystem::AfterUpdate(Engine& engine) { Evaluate(engine.time.deltaTime); }

void AnimationSystem::Evaluate(float dt) {
  // Walks backwards through the apply order, so constraints that share a bone unwind like a stack.
  for (auto it = constraints_.rbegin(); it != constraints_.rend(); ++it) (*it)->RestorePose();
  for (Animator* a : animators_) a->Evaluate(dt);
  for (RigConstraint* c : constraints_) c->RunApply();
}

void AnimationSystem::Add(Animator* a) {
  if (std::find(animators_.begin(), animators_.end(), a) == animators_.end()) animators_.push_back(a);
}

void AnimationSystem::Remove(Animator* a) { std::erase(animators_, a); }

void AnimationSystem::Add(RigConstraint* c) {
  if (std::find(constraints_.begin(), constraints_.end(), c) != constraints_.end()) return;
  // Keeps the list sorted even when constraints are added out of creation order.
  auto at = std::upper_bound(constraints_.begin(), constraints_.end(), c,
                             [](RigConstraint* a, RigConstraint* b) { return a->order() < b->order(); });
  constraints_.insert(at, c);
}

void AnimationSystem::Remove(RigConstraint* c) { std::erase(constraints_, c); }

}  // namespace zel
