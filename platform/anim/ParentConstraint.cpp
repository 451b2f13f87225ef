#include "platform/anim/ParentConstraint.h"

#include "platform/core/Node.h"

namespace zel {

void ParentConstraint::Apply(float w) {
  if (!constrained || !source) return;
  const Vec3 sp = source->Position();
  const Quat sr = source->Rotation();
  if (maintainOffset && !offsetTaken_) {
    positionOffset = glm::inverse(sr) * (constrained->Position() - sp);
    rotationOffset = glm::normalize(glm::inverse(sr) * constrained->Rotation());
    offsetTaken_ = true;
  }
  Touch(constrained);
  const Vec3 pos = sp + sr * positionOffset;
  const Quat rot = glm::normalize(sr * rotationOffset);
  const float pw = w * Clamp01(positionWeight), rw = w * Clamp01(rotationWeight);
  const Vec3 p0 = constrained->Position();
  const Quat r0 = constrained->Rotation();
  if (rw > 0.0f) constrained->SetRotation(glm::slerp(r0, rot, rw));
  if (pw > 0.0f) constrained->SetPosition(p0 + (pos - p0) * pw);
}

}  // namespace zel
