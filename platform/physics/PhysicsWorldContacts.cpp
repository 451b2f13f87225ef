// PhysicsWorld: contacts and triggers.
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/RigidBody.h"

namespace zel {

namespace {

// Bullet keeps contact points for shapes that are near but still apart. Points up to this
// separation count as touching; a negative distance is penetration.
constexpr float kTouchDistance = 0.01f;

// Calls the behaviours on the body's node first, then those on the collider's own node, and only
// once if the two are the same. The component count is read again on each turn, as a callback may
// change it.
template <class F>
void ForSide(Collider* c, F&& call) {
  Node* nodes[2] = {c->attachedRigidbody() ? c->attachedRigidbody()->node() : nullptr, c->node()};
  if (nodes[0] == nodes[1]) nodes[1] = nullptr;
  for (Node* n : nodes) {
    if (!n) continue;
    for (size_t i = 0; i < n->ComponentCount(); ++i) {
      auto* beh = dynamic_cast<Behaviour*>(n->ComponentAt(i));
      if (beh && beh->IsLive() && !beh->IsDestroying()) call(*beh);
    }
  }
}

}  // namespace

// Collects the touching points, sorts them by collider pair and compares the pairs with those of
// the previous call. Only pairs that were not there before are reported, so a lasting contact
// gives one callback until it parts and touches again.
void PhysicsWorld::ReportContacts() {
  auto& im = *impl_;
  auto PreStepPointVelocity = [](const Collider* c, const Vec3& p) {
    RigidBody* b = c ? c->attachedRigidbody() : nullptr;
    if (!b || !b->bullet()) return Vec3(0.0f);
    // Velocity of a point on a turning body: linear plus angular cross arm. A spin of (0,0,2) with
    // an arm of (3,0,0) adds (0,6,0). A collider without a body counts as still.
    return b->prevVelocity_ + glm::cross(b->prevAngular_, p - b->WorldCenterOfMass());
  };
  im.entries.clear();
  int manifolds = im.dispatcher.getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    btPersistentManifold* pm = im.dispatcher.getManifoldByIndexInternal(m);
    int np = pm->getNumContacts();
    if (np == 0) continue;
    const btCollisionObject* o0 = pm->getBody0();
    const btCollisionObject* o1 = pm->getBody1();
    for (int i = 0; i < np; ++i) {
      const btManifoldPoint& cp = pm->getContactPoint(i);
      if (cp.getDistance() > kTouchDistance) continue;
      Collider* c0 = ColliderOf(o0, cp.m_index0);
      Collider* c1 = ColliderOf(o1, cp.m_index1);
      if (!c0 || !c1) continue;
      Vec3 n = ToVec(cp.m_normalWorldOnB);
      // The normal points from the second object towards the first, so this sum is the impulse on
      // c0.
      Vec3 imp = n * cp.getAppliedImpulse() + ToVec(cp.m_lateralFrictionDir1) * cp.m_appliedImpulseLateral1 +
                 ToVec(cp.m_lateralFrictionDir2) * cp.m_appliedImpulseLateral2;
      Vec3 p = ToVec(cp.getPositionWorldOnA());
      Impl::PointEntry e;
      e.point = {p, n, cp.getDistance()};
      e.relVel = PreStepPointVelocity(c1, p) - PreStepPointVelocity(c0, p);
      e.impulse = imp;
      // Bullet may hold a pair in either order. Sorting by address gives it one key, and the signs
      // are turned so that impulse and normal still refer to the first collider.
      if (c1 < c0) {
        std::swap(c0, c1);
        e.impulse = -imp;
        e.point.normal = -n;
        e.relVel = -e.relVel;
      }
      e.key = {c0, c1};
      im.entries.push_back(e);
    }
  }
  std::sort(im.entries.begin(), im.entries.end(),
                   [](const Impl::PointEntry& x, const Impl::PointEntry& y) { return x.key < y.key; });
  im.curPairs.clear();
  im.began.clear();
  im.pointsA.clear();
  im.pointsB.clear();
  size_t prev = 0;
  for (size_t i = 0; i < im.entries.size();) {
    // One pair can have points in several manifolds. After the sort they lie next to each other,
    // so i to j covers them all and their impulses are summed.
    size_t j = i;
    Vec3 imp(0.0f);
    while (j < im.entries.size() && im.entries[j].key == im.entries[i].key) imp += im.entries[j++].impulse;
    Impl::PairKey key = im.entries[i].key;
    im.curPairs.push_back(key);
    while (prev < im.prevPairs.size() && im.prevPairs[prev] < key) ++prev;
    // Both lists are sorted, so prev only moves forward. With 1 and 4 before and 2 and 4 now, 2 is
    // new and 4 is old.
    bool old = prev < im.prevPairs.size() && im.prevPairs[prev] == key;
    if (!old) {
      // Keeps an offset and a count instead of a pointer, because pointsA may move in memory as it
      // grows.
      Impl::Began b{key, imp, im.entries[i].relVel, static_cast<int>(im.pointsA.size()), static_cast<int>(j - i),
                    key.a->isTrigger || key.b->isTrigger};
      for (size_t k = i; k < j; ++k) {
        im.pointsA.push_back(im.entries[k].point);
        ContactPoint flipped = im.entries[k].point;
        flipped.normal = -flipped.normal;
        im.pointsB.push_back(flipped);
      }
      im.began.push_back(b);
    }
    i = j;
  }
  // This call's pairs become the ones to compare with next time, before any callback runs.
  std::swap(im.prevPairs, im.curPairs);

  // Callbacks last: they may switch colliders and bodies on and off.
  for (size_t i = 0; i < im.began.size(); ++i) {
    Impl::Began b = im.began[i];
    Collider* a = b.key.a;
    Collider* c = b.key.b;
    // Checked again here, since an earlier callback in this loop may have switched either collider
    // off.
    if (!a->IsLive() || !c->IsLive() || !a->InWorld() || !c->InWorld()) continue;
    if (b.trigger) {
      ForSide(a, [c](Behaviour& beh) { beh.OnTrigger(*c); });
      if (c->IsLive()) ForSide(c, [a](Behaviour& beh) { beh.OnTrigger(*a); });
      continue;
    }
    Contact ca;
    ca.collider = c;
    ca.otherBody = c->attachedRigidbody();
    ca.thisCollider = a;
    ca.thisBody = a->attachedRigidbody();
    ca.impulse = b.impulse;
    ca.impulseMagnitude = glm::length(b.impulse);
    ca.relativeVelocity = b.relVel;
    // A view into a buffer that the next call clears, so a behaviour must copy points it wants to
    // keep.
    ca.points = std::span<const ContactPoint>(im.pointsA.data() + b.first, b.count);
    ForSide(a, [&ca](Behaviour& beh) { beh.OnContact(ca); });
    if (!c->IsLive() || !a->IsLive()) continue;
    // The other side gets the same contact mirrored: roles swapped, impulse and relative velocity
    // negated, and the points with flipped normals.
    Contact cb = ca;
    cb.collider = a;
    cb.otherBody = a->attachedRigidbody();
    cb.thisCollider = c;
    cb.thisBody = c->attachedRigidbody();
    cb.impulse = -b.impulse;
    cb.relativeVelocity = -b.relVel;
    cb.points = std::span<const ContactPoint>(im.pointsB.data() + b.first, b.count);
    ForSide(c, [&cb](Behaviour& beh) { beh.OnContact(cb); });
  }
}

}  // namespace zel
