#include "platform/physics/CapsuleBoxAlgorithm.h"

#include <cmath>

namespace zel {

namespace {

// The point of the box (half extents h, margin included) nearest to p, all in box space; the
// normal from the box toward p and the signed distance (negative inside).
void Nearest(const btVector3& h, const btVector3& p, btVector3& onBox, btVector3& normal, btScalar& dist) {
  onBox = p;
  for (int i = 0; i < 3; ++i) onBox[i] = btMax(-h[i], btMin(h[i], p[i]));
  btVector3 d = p - onBox;
  btScalar len2 = d.length2();
  if (len2 > SIMD_EPSILON * SIMD_EPSILON) {
    dist = std::sqrt(len2);
    normal = d / dist;
    return;
  }
  // Inside: out through the nearest face.
  int axis = 0;
  btScalar best = BT_LARGE_FLOAT;
  for (int i = 0; i < 3; ++i) {
    btScalar depth = h[i] - std::fabs(p[i]);
    if (depth < best) best = depth, axis = i;
  }
  normal.setZero();
  normal[axis] = p[axis] < 0 ? btScalar(-1) : btScalar(1);
  onBox[axis] = normal[axis] * h[axis];
  dist = -best;
}

btScalar SegmentDistance(const btVector3& h, const btVector3& a, const btVector3& b, btScalar t) {
  btVector3 q, n;
  btScalar d;
  Nearest(h, a.lerp(b, t), q, n, d);
  return d;
}

}  // namespace

CapsuleBoxAlgorithm::CapsuleBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                                         const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                         bool swapped)
    : btActivatingCollisionAlgorithm(ci, body0, body1), swapped_(swapped) {
  const btCollisionObjectWrapper* capsule = swapped ? body1 : body0;
  const btCollisionObjectWrapper* box = swapped ? body0 : body1;
  if (m_dispatcher->needsCollision(capsule->getCollisionObject(), box->getCollisionObject())) {
    manifold_ = m_dispatcher->getNewManifold(capsule->getCollisionObject(), box->getCollisionObject());
    ownManifold_ = true;
  }
}

CapsuleBoxAlgorithm::~CapsuleBoxAlgorithm() {
  if (ownManifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
}

void CapsuleBoxAlgorithm::processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                           const btDispatcherInfo&, btManifoldResult* result) {
  if (!manifold_) return;
  const btCollisionObjectWrapper* capWrap = swapped_ ? body1 : body0;
  const btCollisionObjectWrapper* boxWrap = swapped_ ? body0 : body1;
  auto* capsule = static_cast<const btCapsuleShape*>(capWrap->getCollisionShape());
  auto* box = static_cast<const btBoxShape*>(boxWrap->getCollisionShape());
  result->setPersistentManifold(manifold_);

  const btTransform& boxT = boxWrap->getWorldTransform();
  const btTransform& capT = capWrap->getWorldTransform();
  btVector3 axis(0, 0, 0);
  axis[capsule->getUpAxis()] = capsule->getHalfHeight();
  // The capsule's core segment in box space, where the numbers stay small near the box's surface.
  const btVector3 a = boxT.invXform(capT * -axis), b = boxT.invXform(capT * axis);
  const btVector3 h = box->getHalfExtentsWithMargin();
  const btScalar radius = capsule->getRadius();
  const btScalar reach = radius + manifold_->getContactBreakingThreshold();

  auto report = [&](btScalar t) {
    btVector3 q, n;
    btScalar d;
    Nearest(h, a.lerp(b, t), q, n, d);
    if (d - radius > manifold_->getContactBreakingThreshold()) return;
    result->addContactPoint(boxT.getBasis() * n, boxT * q, d - radius);
  };
  // Both ends (a capsule lying on a face rests on two points), and the segment's nearest point
  // when it lies between them (a capsule across an edge). The distance along the segment is
  // convex, so a golden-section search finds its minimum.
  report(0);
  report(1);
  btScalar lo = 0, hi = 1;
  const btScalar g = btScalar(0.6180339887);
  btScalar x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
  btScalar f1 = SegmentDistance(h, a, b, x1), f2 = SegmentDistance(h, a, b, x2);
  for (int i = 0; i < 24; ++i) {
    if (f1 < f2) {
      hi = x2, x2 = x1, f2 = f1;
      x1 = hi - g * (hi - lo);
      f1 = SegmentDistance(h, a, b, x1);
    } else {
      lo = x1, x1 = x2, f1 = f2;
      x2 = lo + g * (hi - lo);
      f2 = SegmentDistance(h, a, b, x2);
    }
  }
  const btScalar t = (lo + hi) / 2;
  const btScalar mid = SegmentDistance(h, a, b, t);
  if (t > 0.02f && t < 0.98f && mid < SegmentDistance(h, a, b, 0) - 1e-4f && mid < SegmentDistance(h, a, b, 1) - 1e-4f &&
      mid < reach)
    report(t);
  if (ownManifold_) result->refreshContactPoints();
}

}  // namespace zel
