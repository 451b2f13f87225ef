/*
 * Turns the bone along the shortest arc from its aim axis to the target, scaled by weight and
 * capped at maxAngle.
 */
#include "platform/anim/AimConstraint.h"

#include "platform/core/Node.h"

namespace zel {

void AimConstraint::Apply(float w) {
  Node* constrained_ = constrained.get();
  Node* target_ = target.get();
  if (!constrained_ || !target_) return;
  const Vec3 to = target_->Position() - constrained_->Position();
  const Vec3 axis = constrained_->TransformDirection(aimAxis);
  if (glm::length(Normalise(to)) == 0.0f || glm::length(Normalise(axis)) == 0.0f) return;
  Touch(constrained_);
  Quat turn = FromToRotation(axis, to);
  const float angle = QuatAngle(Quat(1, 0, 0, 0), turn);
  float t = w;
  // Caps the weighted turn: an angle of 120 at weight 0.5 asks for 60, so a maxAngle of 45 gives t
  // = 45 / 120 = 0.375.
  if (angle > 0.0f && angle * w > maxAngle) t = std::max(0.0f, maxAngle) / angle;
  if (t < 1.0f) turn = glm::slerp(Quat(1, 0, 0, 0), turn, t);
  constrained_->SetRotation(glm::normalize(turn * constrained_->Rotation()));
}

}  // namespace zel
