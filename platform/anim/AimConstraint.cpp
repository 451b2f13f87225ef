#include "platform/anim/AimConstraint.h"

#include "platform/core/Node.h"

namespace zel {

void AimConstraint::Apply(float w) {
  if (!constrained || !target) return;
  const Vec3 to = target->Position() - constrained->Position();
  const Vec3 axis = constrained->TransformDirection(aimAxis);
  if (glm::length(Normalise(to)) == 0.0f || glm::length(Normalise(axis)) == 0.0f) return;
  Touch(constrained);
  Quat turn = FromToRotation(axis, to);
  const float angle = QuatAngle(Quat(1, 0, 0, 0), turn);
  float t = w;
  if (angle > 0.0f && angle * w > maxAngle) t = std::max(0.0f, maxAngle) / angle;
  if (t < 1.0f) turn = glm::slerp(Quat(1, 0, 0, 0), turn, t);
  constrained->SetRotation(glm::normalize(turn * constrained->Rotation()));
}

}  // namespace zel
