#pragma once
// Watches a bike's front wheel step by step and, for every step it is thrown upward faster than
// a threshold, says what it was touching then: collider, shape, node, point, normal, gap, impulse,
// and on a height field where the point lies in its cell (on an edge, a corner or the diagonal).
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Node.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/TerrainCollider.h"

namespace zeltest {

class WheelKickProbe {
 public:
  WheelKickProbe(zel::PhysicsWorld& world, const Zelvarra::ZelController& bike, float threshold = 0.5f)
      : world_(world), bike_(bike), threshold_(threshold) {}

  /// After each step. Counted only while `counting` (at speed on the stretch looked at).
  void AfterStep(bool counting) {
    const zel::RigidBody* w = bike_.fwrb;
    const float vy = w->velocity().y;
    const int touching = Contacts(false);
    if (counting && haveLast_) {
      const float jump = vy - lastVy_;
      if (jump > threshold_) {
        ++count;
        largest = std::max(largest, jump);
        if (verbose) {
          const zel::Vec3 p = w->node()->Position();
          std::printf("kick %.2f m/s at (%.2f, %.3f, %.2f) %.0f km/h, %d points now, %d the step before\n", jump, p.x,
                      p.y, p.z, bike_.bikeSpeed, touching, lastTouching_);
          Contacts(true);
        }
      }
    }
    lastVy_ = vy;
    lastTouching_ = touching;
    haveLast_ = true;
  }

  int count = 0;
  float largest = 0;
  bool verbose = true;

 private:
  static std::string Describe(const btCollisionObject* o, int index, const btCollisionShape*& shape) {
    shape = o->getCollisionShape();
    const zel::Collider* c = nullptr;
    if (o->getUserIndex() == zel::kObjCollider) c = static_cast<const zel::Collider*>(o->getUserPointer());
    if (o->getUserIndex() == zel::kObjStaticGroup) {
      const auto* g = static_cast<const zel::StaticGroup*>(o->getUserPointer());
      if (index >= 0 && index < static_cast<int>(g->members.size())) {
        c = g->members[index];
        shape = g->shape.getChildShape(index);
      }
    }
    if (o->getUserIndex() == zel::kObjBody) return "body " + static_cast<const zel::RigidBody*>(o->getUserPointer())->node()->name;
    if (!c) return "?";
    std::string name = c->node()->name;
    if (c->node()->parent()) name = c->node()->parent()->name + "/" + name;
    return name;
  }

  // The front wheel's manifold points; printed when `print`.
  int Contacts(bool print) {
    const btRigidBody* wheel = bike_.fwrb->bullet();
    btDispatcher* d = world_.impl().world->getDispatcher();
    int points = 0;
    for (int m = 0; m < d->getNumManifolds(); ++m) {
      const btPersistentManifold* pm = d->getManifoldByIndexInternal(m);
      const bool wheelA = pm->getBody0() == wheel;
      if (!wheelA && pm->getBody1() != wheel) continue;
      const btCollisionObject* other = wheelA ? pm->getBody1() : pm->getBody0();
      for (int i = 0; i < pm->getNumContacts(); ++i) {
        const btManifoldPoint& cp = pm->getContactPoint(i);
        ++points;
        if (!print) continue;
        const int part = wheelA ? cp.m_partId1 : cp.m_partId0, index = wheelA ? cp.m_index1 : cp.m_index0;
        const btCollisionShape* shape = nullptr;
        const std::string name = Describe(other, other->getUserIndex() == zel::kObjStaticGroup ? index : -1, shape);
        const btVector3 on = wheelA ? cp.m_positionWorldOnB : cp.m_positionWorldOnA;
        const btVector3 n = wheelA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;  // toward the wheel
        std::printf("  %s [%s, part %d index %d] at (%.3f, %.3f, %.3f) normal (%.3f, %.3f, %.3f) gap %.4f impulse %.1f",
                    name.c_str(), shape ? shape->getName() : "?", part, index, on.x(), on.y(), on.z(), n.x(), n.y(),
                    n.z(), cp.getDistance(), cp.getAppliedImpulse());
        if (other->getUserIndex() == zel::kObjCollider) {
          const auto* t = dynamic_cast<const zel::TerrainCollider*>(static_cast<const zel::Collider*>(other->getUserPointer()));
          if (t) {
            const zel::Vec3 o = t->node()->Position();
            const float sx = t->size.x / (t->width - 1), sz = t->size.z / (t->depth - 1);
            const float fx = (on.x() - o.x) / sx, fz = (on.z() - o.z) / sz;
            const float u = fx - std::floor(fx), v = fz - std::floor(fz);
            const float edge = std::min({u, 1 - u, v, 1 - v}) * sx;
            const float diag = std::abs(u + v - 1) * sx / std::sqrt(2.0f);
            std::printf(" cell (%d, %d) u %.3f v %.3f: %.3f m from an edge, %.3f from the diagonal",
                        static_cast<int>(std::floor(fx)), static_cast<int>(std::floor(fz)), u, v, edge, diag);
          }
        }
        std::printf("\n");
      }
    }
    return points;
  }

  zel::PhysicsWorld& world_;
  const Zelvarra::ZelController& bike_;
  float threshold_;
  float lastVy_ = 0;
  int lastTouching_ = 0;
  bool haveLast_ = false;
};

}  // namespace zeltest
