/*
 * Places the constrained node at the source's world pose times a stored offset, blending position
 * and rotation separately on top of the weight passed in by the base class.
 */
#include "platform/anim/ParentConstraint.h"

#include "platform/core/Node.h"

namespace zel {

void ParentConstraint::Apply(float w) {
  Node* constrained_ = constrained.get();
  Node* source_ = source.get();
  if (!constrained_ || !source_) return;
  const Vec3 sp = source_->Position();
  const Quat sr = source_->Rotation();
  // Taken once: the flag is not cleared here, so a later Apply reuses the first offset.
  if (maintainOffset && !offsetTaken_) {
    positionOffset = glm::inverse(sr) * (constrained_->Position() - sp);
    rotationOffset = glm::normalize(glm::inverse(sr) * constrained_->Rotation());
    offsetTaken_ = true;
  }
  Touch(constrained_);
  const Vec3 pos = sp + sr * positionOffset;
  const Quat rot = glm::normalize(sr * rotationOffset);
  const float pw = w * Clamp01(positionWeight), rw = w * Clamp01(rotationWeight);
  const Vec3 p0 = constrained_->Position();
  const Quat r0 = constrained_->Rotation();
  if (rw > 0.0f) constrained_->SetRotation(glm::slerp(r0, rot, rw));
  if (pw > 0.0f) constrained_->SetPosition(p0 + (pos - p0) * pw);
}

}  // namespace zel
