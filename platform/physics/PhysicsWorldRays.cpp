// PhysicsWorld: ray casts.
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/RigidBody.h"

namespace zel {

namespace {

// Receives the hits from all the shape tests. With all null it keeps the nearest hit and shortens
// the ray to it; otherwise it gathers every accepted hit at full length.
struct RayCallback : btCollisionWorld::RayResultCallback {
  RayCallback(const btVector3& from, const btVector3& to, uint32_t mask, bool triggers, std::vector<RaycastHit>* all)
      : from(from), to(to), mask(mask), triggers(triggers), all(all) {
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  // Rejects early where the object stands for one collider. Compounds pass, because their children
  // may differ in layer; those are checked hit by hit in addSingleResult.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (o->getCollisionShape()->getShapeType() == EMPTY_SHAPE_PROXYTYPE) return false;
    if (o->getUserIndex() == kObjCollider) {
      auto* c = static_cast<Collider*>(o->getUserPointer());
      if (c->isTrigger && !triggers) return false;
      if (!((mask >> c->layer()) & 1u)) return false;
    }
    return true;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const btCollisionObject* o = r.m_collisionObject;
    // Only for a compound is the index a child index. For a mesh it is a triangle number, so -1 is
    // passed to keep it from being taken for a child.
    Collider* c = o->getCollisionShape()->isCompound() ? ColliderOf(o, index) : ColliderOf(o, -1);
    // Returning the unchanged fraction drops this hit without shortening the ray, so colliders
    // behind a filtered one can still be found.
    if (!c || !((mask >> c->layer()) & 1u) || (c->isTrigger && !triggers)) return m_closestHitFraction;
    btVector3 n = normalInWorld ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    RaycastHit h;
    h.point = ToVec(from.lerp(to, r.m_hitFraction));
    h.normal = ToVec(n.normalized());
    // The fraction runs along from -> to: 0.25 of a ray 200 long is a distance of 50.
    h.distance = r.m_hitFraction * (to - from).length();
    h.collider = c;
    h.body = c->attachedRigidbody();
    // This is what makes hasHit() true.
    m_collisionObject = o;
    if (all) {
      all->push_back(h);
      return m_closestHitFraction;  // keep looking
    }
    m_closestHitFraction = r.m_hitFraction;
    best = h;
    return r.m_hitFraction;
  }
  btVector3 from, to;
  uint32_t mask;
  bool triggers;
  std::vector<RaycastHit>* all;
  RaycastHit best;
};

// Where the ray from -> to (fraction 0..1) enters a box of half extents h centred on t's origin,
// and the world normal of the face it enters by. Exact at any box size: Bullet's convex casts
// (even GJK) lose a share of short rays onto a ground slab kilometres wide.
bool RayEntersBox(const btTransform& t, const btVector3& h, const btVector3& from, const btVector3& to, btScalar maxFraction,
                  btScalar& fraction, btVector3& normal) {
  // The ray is taken into the box's own axes. A rigid transform keeps fractions along the ray, so
  // the result holds in world space as well.
  const btTransform inv = t.inverse();
  const btVector3 o = inv * from;
  const btVector3 d = inv.getBasis() * (to - from);
  btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT, sign = 0;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    // Avoids dividing by almost nothing. A ray that runs between the two faces is not limited by
    // this axis.
    if (std::fabs(d[i]) < btScalar(1e-12)) {
      if (o[i] < -h[i] || o[i] > h[i]) return false;  // parallel to this pair of faces, outside them
      continue;
    }
    // Fractions at which the ray crosses the two faces of this axis. With h = 1, going from x = -3
    // to x = 5, they are 2 / 8 = 0.25 and 4 / 8 = 0.5, and the normal is -x.
    btScalar t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i], s = -1;  // in through the -h face
    if (t1 > t2) {
      std::swap(t1, t2);
      s = 1;
    }
    // The ray is inside only once it has entered on all the axes, so the latest entry gives the
    // face that is hit, and the earliest exit must not come before it.
    if (t1 > enter) {
      enter = t1;
      axis = i;
      sign = s;
    }
    leave = std::min(leave, t2);
  }
  // A ray that starts inside the box does not hit it, as with the other shapes.
  if (axis < 0 || enter > leave || !(enter > 0) || enter > maxFraction) return false;
  btVector3 n(0, 0, 0);
  n[axis] = sign;
  fraction = enter;
  normal = t.getBasis() * n;
  return true;
}

// The broadphase walk of a ray: boxes are tested exactly, every other shape by Bullet.
struct BroadphaseRay : btBroadphaseRayCallback {
  // Prepares the inverse direction, signs and length that Bullet's tree walk reads. The points
  // from and to must differ, or the direction cannot be normalised.
  BroadphaseRay(const btVector3& from, const btVector3& to, RayCallback& cb, btAlignedObjectArray<const btDbvtNode*>& stack)
      : from(from), to(to), cb(cb), stack(stack) {
    fromT.setIdentity();
    fromT.setOrigin(from);
    toT.setIdentity();
    toT.setOrigin(to);
    btVector3 dir = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
      // An axis the ray does not move along gets a huge inverse instead of a division by zero.
      m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = dir.dot(to - from);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    // A hit at the very start cannot be beaten, so further objects are passed over.
    if (cb.m_closestHitFraction == btScalar(0)) return false;
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!cb.needsCollision(o->getBroadphaseHandle())) return true;
    const btCollisionShape* shape = o->getCollisionShape();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      Box(o, o->getWorldTransform(), static_cast<const btBoxShape*>(shape), nullptr);
    } else if (shape->isCompound()) {
      auto* comp = static_cast<const btCompoundShape*>(shape);
      if (const btDbvt* tree = comp->getDynamicAabbTree()) {
        // A merged static group: only the children whose bounds the ray crosses.
        const btTransform inv = o->getWorldTransform().inverse();
        // The tree holds its bounds in the compound's own space, so the ray is moved there first.
        const btVector3 a = inv * from, b = inv * to;
        const btVector3 dir = (b - a).normalized();
        btVector3 dirInv;
        unsigned signs[3];
        for (int i = 0; i < 3; ++i) {
          dirInv[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
          signs[i] = dirInv[i] < 0;
        }
        Leaves leaves{*this, o, comp};
        // The length given here stays fixed during the walk, so children beyond the nearest hit
        // may still be visited. The closest fraction then rules them out in Child.
        tree->rayTestInternal(tree->m_root, a, b, dirInv, signs, dir.dot(b - a), btVector3(0, 0, 0),
                              btVector3(0, 0, 0), stack, leaves);
      } else {
        for (int i = 0; i < comp->getNumChildShapes(); ++i) Child(o, comp, i);
      }
    } else {
      btCollisionWorld::rayTestSingle(fromT, toT, o, shape, o->getWorldTransform(), cb);
    }
    return true;
  }
  // Tests one child and reports it under its index. The index travels in m_triangleIndex, from
  // which addSingleResult finds the child's collider.
  void Child(const btCollisionObject* o, const btCompoundShape* comp, int i) {
    const btCollisionShape* child = comp->getChildShape(i);
    const btTransform t = o->getWorldTransform() * comp->getChildTransform(i);
    btCollisionWorld::LocalShapeInfo info;
    info.m_shapePart = -1;
    info.m_triangleIndex = i;
    if (child->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      Box(o, t, static_cast<const btBoxShape*>(child), &info);
    } else {
      ChildOf forward(cb, i);
      btCollisionObjectWrapper wrap(nullptr, child, o, t, -1, i);
      btCollisionWorld::rayTestSingleInternal(fromT, toT, &wrap, forward);
      // Carries the shortened limit back; the minimum ensures that it never grows.
      cb.m_closestHitFraction = std::min(cb.m_closestHitFraction, forward.m_closestHitFraction);
    }
  }
  struct Leaves : btDbvt::ICollide {
    Leaves(BroadphaseRay& ray, const btCollisionObject* o, const btCompoundShape* comp) : ray(ray), o(o), comp(comp) {}
    // Bullet stores the child's index in each leaf of a compound's tree.
    void Process(const btDbvtNode* leaf) override { ray.Child(o, comp, leaf->dataAsInt); }
    BroadphaseRay& ray;
    const btCollisionObject* o;
    const btCompoundShape* comp;
  };
  // Takes the half extents with the margin put back, since Bullet stores them reduced by it. The
  // normal is already in world space, hence the true passed on.
  void Box(const btCollisionObject* o, const btTransform& t, const btBoxShape* box,
           btCollisionWorld::LocalShapeInfo* info) {
    btScalar f;
    btVector3 n;
    if (!RayEntersBox(t, box->getHalfExtentsWithMargin(), from, to, cb.m_closestHitFraction, f, n)) return;
    btCollisionWorld::LocalRayResult r(o, info, n, f);
    cb.addSingleResult(r, true);
  }
  // Results of one child of a compound, passed on with the child's index.
  struct ChildOf : btCollisionWorld::RayResultCallback {
    ChildOf(RayCallback& cb, int index) : cb(cb), index(index) {
      m_closestHitFraction = cb.m_closestHitFraction;
      m_flags = cb.m_flags;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
      btCollisionWorld::LocalShapeInfo info;
      info.m_shapePart = -1;
      info.m_triangleIndex = index;
      btCollisionWorld::LocalRayResult mine(r.m_collisionObject, &info, r.m_hitNormalLocal, r.m_hitFraction);
      // The outer callback decides whether the hit counts, and its answer becomes the limit for
      // the rest of this child: shorter after a nearest hit, unchanged after a rejected one.
      m_closestHitFraction = cb.addSingleResult(mine, normalInWorld);
      return m_closestHitFraction;
    }
    RayCallback& cb;
    int index;
  };
  btVector3 from, to;
  btTransform fromT, toT;
  RayCallback& cb;
  btAlignedObjectArray<const btDbvtNode*>& stack;
};

// The stack belongs to the world and is reused from ray to ray, so two rays must not run on one
// world at the same time.
void CastRay(PhysicsWorld::Impl& im, const btVector3& from, const btVector3& to, RayCallback& cb) {
  BroadphaseRay ray(from, to, cb, im.rayStack);
  im.world->getBroadphase()->rayTest(from, to, ray);
}

}  // namespace

// Flushes first, so changes still pending are seen by the ray. On a miss, or with a direction that
// normalises to zero, it returns false and leaves hit untouched.
bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& dir, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask, bool hitTriggers) {
  Flush();
  Vec3 d = Normalise(dir);
  // Written as a negated comparison so that a NaN distance is turned away along with zero and
  // negative ones.
  if (d == Vec3(0.0f) || !(maxDistance > 0)) return false;
  // The cap gives an infinite distance a finite end point.
  float len = std::min(maxDistance, 1.0e6f);
  btVector3 from = ToBt(origin), to = ToBt(origin + d * len);
  RayCallback cb(from, to, layerMask, hitTriggers, nullptr);
  CastRay(*impl_, from, to, cb);
  if (!cb.hasHit()) return false;
  hit = cb.best;
  return true;
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& dir, float maxDistance, uint32_t layerMask,
                           bool hitTriggers) {
  RaycastHit hit;
  return Raycast(origin, dir, hit, maxDistance, layerMask, hitTriggers);
}

// Empties hits before anything else, so an early return leaves no old results. The hits arrive in
// tree order and are sorted by distance at the end. A mesh crossed at several triangles can appear
// more than once.
int PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& dir, std::vector<RaycastHit>& hits, float maxDistance,
                             uint32_t layerMask, bool hitTriggers) {
  hits.clear();
  Flush();
  Vec3 d = Normalise(dir);
  if (d == Vec3(0.0f) || !(maxDistance > 0)) return 0;
  float len = std::min(maxDistance, 1.0e6f);
  btVector3 from = ToBt(origin), to = ToBt(origin + d * len);
  RayCallback cb(from, to, layerMask, hitTriggers, &hits);
  CastRay(*impl_, from, to, cb);
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return static_cast<int>(hits.size());
}

}  // namespace zel
