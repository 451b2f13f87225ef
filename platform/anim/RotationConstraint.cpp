/*
 * Turns the constrained node toward the source's world rotation times a stored offset.
 */
#include "platform/anim/RotationConstraint.h"

#include "platform/core/Node.h"

namespace zel {

void RotationConstraint::Apply(float w) {
  Node* constrained_ = constrained.get();
  Node* source_ = source.get();
  if (!constrained_ || !source_) return;
  const Quat sr = source_->Rotation();
  if (maintainOffset && !offsetTaken_) {
    // Solves sr * offset = current rotation, so the first application leaves the bone as it is.
    rotationOffset = glm::normalize(glm::inverse(sr) * constrained_->Rotation());
    offsetTaken_ = true;
  }
  Touch(constrained_);
  constrained_->SetRotation(glm::slerp(constrained_->Rotation(), glm::normalize(sr * rotationOffset), w));
}

}  // namespace zel
