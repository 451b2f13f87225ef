/*
 * Solves a two-bone chain with the law of cosines. It moves the goal from the animated tip toward
 * the target, picks a bend direction across the root-to-goal axis, works out where the middle
 * joint must lie, then turns the root and after it the middle joint.
 */
#include "platform/anim/TwoBoneIKConstraint.h"

#include <cmath>

#include "platform/core/Node.h"

namespace zel {

namespace {
constexpr float kEps = 1e-6f;
}

void TwoBoneIKConstraint::Apply(float w) {
  Node* root_ = root.get();
  Node* mid_ = mid.get();
  Node* tip_ = tip.get();
  Node* target_ = target.get();
  Node* hint_ = hint.get();
  if (!tip_ || !target_) return;
  Node* m = mid_ ? mid_ : tip_->parent();
  Node* r = root_ ? root_ : (m ? m->parent() : nullptr);
  if (!m || !r) return;
  Touch(r);
  Touch(m);
  Touch(tip_);

  const Vec3 a = r->Position(), b = m->Position(), c = tip_->Position();
  const Quat tipRot = tip_->Rotation();
  const float upper = glm::length(b - a), lower = glm::length(c - b);
  if (upper < kEps || lower < kEps) return;

  // The goal is blended, not the joints, so the bones keep their lengths. At position weight 0 the
  // goal is the tip's own place, yet the hint can still swing the middle joint.
  const Vec3 goal = c + (target_->Position() - c) * (w * Clamp01(targetPositionWeight));
  Vec3 toGoal = goal - a;
  float dist = glm::length(toGoal);
  if (dist < kEps) return;
  const Vec3 axis = toGoal / dist;
  // Reachable range; beyond it the chain points straight at (or folds toward) the goal.
  dist = Clamp(dist, std::fabs(upper - lower), upper + lower);

  // Bend direction: the animated one, turned toward the hint_ by hintWeight.
  Vec3 bend = Normalise(Project(b - a, axis));
  if (hint_) {
    Vec3 toHint = Normalise(Project(hint_->Position() - a, axis));
    float hw = Clamp01(hintWeight);
    if (glm::length(toHint) > 0.0f) {
      // A straight chain has no bend to turn from, so it takes the hint's direction even at
      // hintWeight 0.
      if (glm::length(bend) == 0.0f || hw >= 1.0f)
        bend = toHint;
      else if (hw > 0.0f)
        bend = Normalise(Project(glm::slerp(Quat(1, 0, 0, 0), FromToRotation(bend, toHint), hw) * bend, axis));
    }
  }
  if (glm::length(bend) == 0.0f) {
    // Straight chain and no hint_: any plane through the axis will do.
    bend = Normalise(Project(std::fabs(axis.y) < 0.9f ? kUp : kRight, axis));
  }

  // Angle at the root: bones of 3 and 2 with dist 4 give (9 + 16 - 4) / 24 = 0.875; at dist 5 it
  // is 1, a straight chain. The clamp absorbs rounding.
  const float cosA = Clamp((upper * upper + dist * dist - lower * lower) / (2.0f * upper * dist), -1.0f, 1.0f);
  const float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
  const Vec3 midGoal = a + axis * (upper * cosA) + bend * (upper * sinA);
  const Vec3 tipGoal = a + axis * dist;

  const Quat turnRoot = FromToRotation(b - a, midGoal - a);
  r->SetRotation(glm::normalize(turnRoot * r->Rotation()));
  // Read again, because turning the root has moved both joints.
  const Vec3 b1 = m->Position(), c1 = tip_->Position();
  const Quat turnMid = FromToRotation(c1 - b1, tipGoal - b1);
  m->SetRotation(glm::normalize(turnMid * m->Rotation()));

  const float rw = w * Clamp01(targetRotationWeight);
  // Set even at weight 0, to undo the turn the tip picked up from the bones above it.
  tip_->SetRotation(rw > 0.0f ? glm::slerp(tipRot, target_->Rotation(), rw) : tipRot);
}

}  // namespace zel
