#include "platform/physics/HeightFieldContacts.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

namespace zel {

namespace {

// Closest point of triangle (a, b, c) to p (Ericson, Real-Time Collision Detection, 5.1.5).
btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
  const btVector3 ab = b - a, ac = c - a, ap = p - a;
  const btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const btVector3 bp = p - b;
  const btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const btScalar vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const btVector3 cp = p - c;
  const btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const btScalar vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const btScalar va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const btScalar denom = 1 / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

// Of the triangles through `on` (a point of the surface), the closest point to `centre`.
struct ClosestThrough : btTriangleCallback {
  btVector3 on, centre, best;
  btScalar bestDist2 = BT_LARGE_FLOAT;
  void processTriangle(btVector3* t, int, int) override {
    // Cells around the box come too; only those touching the point count.
    if ((ClosestOnTriangle(on, t[0], t[1], t[2]) - on).length2() > btScalar(1e-6)) return;
    const btVector3 q = ClosestOnTriangle(centre, t[0], t[1], t[2]);
    const btScalar d2 = (centre - q).length2();
    if (d2 < bestDist2) {
      bestDist2 = d2;
      best = q;
    }
  }
};

}  // namespace

bool SphereOnHeightField(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                         const btCollisionObjectWrapper* w1, int, int) {
  const bool sphereA = w0->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
  const btCollisionObjectWrapper* sw = sphereA ? w0 : w1;
  const btCollisionObjectWrapper* tw = sphereA ? w1 : w0;
  if (sw->getCollisionShape()->getShapeType() != SPHERE_SHAPE_PROXYTYPE ||
      tw->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE ||
      tw->getCollisionObject()->getCollisionShape()->getShapeType() != TERRAIN_SHAPE_PROXYTYPE)
    return true;
  const auto* tri = static_cast<const btTriangleShape*>(tw->getCollisionShape());
  const btTransform& field = tw->getWorldTransform();
  // In the field's space, where its triangles are.
  const btVector3 centre = field.invXform(sw->getWorldTransform().getOrigin());
  const btVector3 on = field.invXform(sphereA ? cp.m_positionWorldOnB : cp.m_positionWorldOnA);
  const btVector3 normal = field.getBasis().transpose() * (sphereA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB);
  btVector3 face = (tri->m_vertices1[1] - tri->m_vertices1[0]).cross(tri->m_vertices1[2] - tri->m_vertices1[0]);
  if (face.length2() < btScalar(1e-12)) return true;
  face.normalize();
  // On the face: the closest point already (or too near the edge for a tilt that matters).
  if (btFabs(normal.dot(face)) > btScalar(0.99999)) return true;
  // Walk from Bullet's point to the nearest point of the surface: each hop goes to the closest
  // point of the triangles through the current one. Beside a corner the closest face can be two
  // triangles away from the edge Bullet reported (across the edge, then across a diagonal), and a
  // single hop would land on another edge with a tilted normal.
  const auto* shape = static_cast<const btHeightfieldTerrainShape*>(tw->getCollisionObject()->getCollisionShape());
  const btVector3 pad(btScalar(0.01), btScalar(0.01), btScalar(0.01));
  btVector3 at = on;
  btScalar atDist2 = BT_LARGE_FLOAT;
  for (int hop = 0; hop < 6; ++hop) {
    ClosestThrough near;
    near.on = at;
    near.centre = centre;
    shape->processAllTriangles(&near, at - pad, at + pad);
    // A ridge, or nothing nearer: the walk ends here.
    if (near.bestDist2 == BT_LARGE_FLOAT || near.bestDist2 >= atDist2 ||
        (near.best - at).length2() < btScalar(0.0005 * 0.0005))
      break;
    at = near.best;
    atDist2 = near.bestDist2;
  }
  if (atDist2 == BT_LARGE_FLOAT) return true;  // Bullet's point stands
  const btScalar dist = btSqrt(atDist2);
  if (dist < btScalar(1e-6)) return true;
  const btVector3 n = field.getBasis() * ((centre - at) / dist);  // from the ground to the sphere
  const btScalar r = static_cast<const btSphereShape*>(sw->getCollisionShape())->getRadius();
  const btVector3 ground = field * at;
  const btVector3 surface = sw->getWorldTransform().getOrigin() - n * r;
  cp.m_distance1 = dist - r;
  cp.m_normalWorldOnB = sphereA ? n : -n;
  cp.m_positionWorldOnA = sphereA ? surface : ground;
  cp.m_positionWorldOnB = sphereA ? ground : surface;
  cp.m_localPointA = w0->getCollisionObject()->getWorldTransform().invXform(cp.m_positionWorldOnA);
  cp.m_localPointB = w1->getCollisionObject()->getWorldTransform().invXform(cp.m_positionWorldOnB);
  return true;
}

}  // namespace zel
