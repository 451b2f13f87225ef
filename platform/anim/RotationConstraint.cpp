#include "platform/anim/RotationConstraint.h"

#include "platform/core/Node.h"

namespace zel {

void RotationConstraint::Apply(float w) {
  if (!constrained || !source) return;
  const Quat sr = source->Rotation();
  if (maintainOffset && !offsetTaken_) {
    rotationOffset = glm::normalize(glm::inverse(sr) * constrained->Rotation());
    offsetTaken_ = true;
  }
  Touch(constrained);
  constrained->SetRotation(glm::slerp(constrained->Rotation(), glm::normalize(sr * rotationOffset), w));
}

}  // namespace zel
