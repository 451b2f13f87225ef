/*
 * Keeps a constraint registered with the AnimationSystem while it is enabled and makes its effect
 * on the pose reversible. RunApply starts an empty list, the derived Apply records nodes in it
 * through Touch, and the resulting pose is stored beside the earlier one for RestorePose to
 * compare. RunApply drops old records without restoring them, so RestorePose has to run first if
 * the previous result is to be undone.
 */
#include "platform/anim/RigConstraint.h"

#include "platform/anim/AnimationSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"

namespace zel {

void RigConstraint::OnCreate() { order_ = engine().GetSystem<AnimationSystem>().NextOrder(); }

void RigConstraint::OnEnable() {
  if (!registered_) engine().GetSystem<AnimationSystem>().Add(this);
  registered_ = true;
}

void RigConstraint::OnDisable() {
  // Hand the bones back as they were before this constraint moved them.
  RestorePose();
  if (registered_)
    if (auto* s = engine().FindSystem<AnimationSystem>()) s->Remove(this);
  registered_ = false;
}

ConstraintRig* RigConstraint::Rig() const {
  for (Node* n = node(); n; n = n->parent())
    if (auto* rig = n->GetComponent<ConstraintRig>(); rig && rig->enabled()) return rig;
  return nullptr;
}

float RigConstraint::EffectiveWeight() const {
  float w = Clamp01(weight);
  if (w <= 0.0f) return w;
  if (const ConstraintRig* rig = Rig()) w *= Clamp01(rig->weight);
  return w;
}

void RigConstraint::Touch(Node* n) {
  if (!n) return;
  // The first record wins: a node touched twice still goes back to its pose from before the
  // constraint.
  for (auto& t : touched_)
    if (t.node.get() == n) return;
  touched_.push_back({n, n->LocalPosition(), n->LocalPosition(), n->LocalRotation(), n->LocalRotation()});
}

void RigConstraint::RunApply() {
  touched_.clear();
  const ConstraintRig* rig = Rig();
  if (rig && rig->culled) return;
  const float w = Clamp01(weight) * (rig ? Clamp01(rig->weight) : 1.0f);
  if (w <= 0.0f) return;
  Apply(w);
  for (auto& t : touched_) {
    Node* n = t.node.get();
    if (!n) continue;
    t.afterPos = n->LocalPosition();
    t.afterRot = n->LocalRotation();
  }
}

void RigConstraint::RestorePose() {
  // Only what nobody changed since: a bone a script or the animator set anew keeps that pose.
  for (auto& t : touched_) {
    Node* n = t.node.get();
    if (!n || n->IsDestroying()) continue;
    // Both parts must match exactly, so a change to the position alone also keeps the current
    // rotation.
    if (n->LocalPosition() == t.afterPos && n->LocalRotation() == t.afterRot) {
      n->SetLocalPosition(t.beforePos);
      n->SetLocalRotation(t.beforeRot);
    }
  }
  touched_.clear();
}

}  // namespace zel
