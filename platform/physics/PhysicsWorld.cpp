#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/RigidBody.h"

namespace zel {

namespace {

constexpr float kTouchDistance = 0.01f;
// Bullet caps the rotation integrated in one step at a quarter turn.
constexpr float kBulletMaxStepAngle = 0.25f * 3.14159265f;

RigidBody* BodyOf(const btCollisionObject* o) {
  return o && o->getUserIndex() == kObjBody ? static_cast<RigidBody*>(o->getUserPointer()) : nullptr;
}

template <class V>
void EraseValue(std::vector<V>& v, const V& x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}
template <class V>
void PushUnique(std::vector<V>& v, const V& x) {
  if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
}

float AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return 0.5f * (a->getFriction() + b->getFriction());
}
float AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return 0.5f * (a->getRestitution() + b->getRestitution());
}

bool ChildPair(const btCollisionShape* a, const btCollisionShape* b) {
  return MayCollide(static_cast<const Collider*>(a->getUserPointer()),
                    static_cast<const Collider*>(b->getUserPointer()));
}

struct OneTimeSetup {
  OneTimeSetup() {
    gCalculateCombinedFrictionCallback = &AverageFriction;
    gCalculateCombinedRestitutionCallback = &AverageRestitution;
    gCompoundChildShapePairCallback = &ChildPair;
    gCompoundCompoundChildShapePairCallback = &ChildPair;
  }
};

// Broadphase filter: no pairs among static things, none with bodies that have no collider;
// layers and exclusions of two single colliders are checked here, those of compound children
// by the child-pair callbacks.
struct Filter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    if (o0->getCollisionShape()->getShapeType() == EMPTY_SHAPE_PROXYTYPE ||
        o1->getCollisionShape()->getShapeType() == EMPTY_SHAPE_PROXYTYPE)
      return false;
    // Single colliders (own objects, or a body's only shape); null for compounds.
    Collider* c0 = o0->getCollisionShape()->isCompound() ? nullptr : ColliderOf(o0, -1);
    Collider* c1 = o1->getCollisionShape()->isCompound() ? nullptr : ColliderOf(o1, -1);
    bool t0 = c0 && c0->isTrigger, t1 = c1 && c1->isTrigger;
    if (t0 && t1) return false;
    RigidBody* b0 = BodyOf(o0);
    RigidBody* b1 = BodyOf(o1);
    if (!b0 && c0) b0 = c0->attachedRigidbody();
    if (!b1 && c1) b1 = c1->attachedRigidbody();
    bool dyn0 = o0->getUserIndex() == kObjBody && !o0->isStaticOrKinematicObject();
    bool dyn1 = o1->getUserIndex() == kObjBody && !o1->isStaticOrKinematicObject();
    if (!dyn0 && !dyn1 && !((t0 && b1) || (t1 && b0))) return false;
    if (b0 && b0 == b1) return false;
    if (c0 && c1) return MayCollide(c0, c1);
    return true;
  }
};

}  // namespace

Collider* ColliderOf(const btCollisionObject* obj, int index) {
  const btCollisionShape* s = obj->getCollisionShape();
  if (s->isCompound()) {
    auto* comp = static_cast<const btCompoundShape*>(s);
    if (comp->getNumChildShapes() == 0) return nullptr;
    if (index < 0 || index >= comp->getNumChildShapes()) index = 0;
    return static_cast<Collider*>(comp->getChildShape(index)->getUserPointer());
  }
  return static_cast<Collider*>(s->getUserPointer());
}

bool MayCollide(const Collider* a, const Collider* b) {
  if (!a || !b) return true;
  if (a->world_ && !a->world_->GetLayerCollision(a->layer(), b->layer())) return false;
  for (Collider* c : a->ignored_)
    if (c == b) return false;
  return true;
}

PhysicsWorld::Impl::Impl() {
  static OneTimeSetup setup;
  world = std::make_unique<ZelDynamicsWorld>(*this);
  filter = std::make_unique<Filter>();
  world->getPairCache()->setOverlapFilterCallback(filter.get());
  world->getSolverInfo().m_numIterations = 10;
}

PhysicsWorld::Impl::~Impl() = default;

void ZelDynamicsWorld::integrateTransforms(btScalar dt) {
  impl_.spin.clear();
  for (RigidBody* rb : impl_.bodies) {
    btRigidBody* b = rb->bullet();
    if (!b || b->isStaticOrKinematicObject() || !b->isActive()) continue;
    btVector3 v = b->getLinearVelocity();
    btVector3 w = b->getAngularVelocity();
    if (rb->drag > 0) v /= (1.0f + dt * rb->drag);
    if (rb->angularDrag > 0) w /= (1.0f + dt * rb->angularDrag);
    float maxW = std::max(rb->maxAngularVelocity, 0.0f);
    float len = w.length();
    if (len > maxW) w *= maxW / len, len = maxW;
    b->setLinearVelocity(v);
    b->setAngularVelocity(w);
    if (len * dt > kBulletMaxStepAngle) impl_.spin.emplace_back(b, b->getOrientation());
  }
  btDiscreteDynamicsWorld::integrateTransforms(dt);
  // Bullet integrates at most a quarter turn per step; turn fast spinners by their full angle.
  for (auto& [b, before] : impl_.spin) {
    btVector3 w = b->getAngularVelocity();
    float len = w.length();
    btQuaternion dq(w / len, len * dt);
    btTransform t = b->getWorldTransform();
    t.setRotation((dq * before).normalized());
    b->setWorldTransform(t);
    b->setInterpolationWorldTransform(t);
  }
}

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
  layerMasks_.fill(~0u);
  impl_->world->setGravity(ToBt(gravity_));
}

PhysicsWorld::~PhysicsWorld() {
  // Components outliving the world (engine teardown) must not reach back into it.
  auto& w = *impl_->world;
  for (Joint* j : impl_->joints) {
    if (j->constraint_) {
      w.removeConstraint(j->constraint_);
      delete j->constraint_;
      j->constraint_ = nullptr;
    }
    j->world_ = nullptr;
    j->inWorld_ = false;
  }
  for (Collider* c : impl_->colliders) {
    if (c->object_) w.removeCollisionObject(c->object_.get());
    c->object_.reset();
    c->shape_.reset();
    c->world_ = nullptr;
    c->inWorld_ = false;
    c->owner_ = nullptr;
  }
  for (RigidBody* b : impl_->bodies) {
    if (b->body_) {
      w.removeRigidBody(b->body_);
      delete b->body_;
      b->body_ = nullptr;
    }
    delete b->compound_;
    b->compound_ = nullptr;
    b->world_ = nullptr;
  }
  for (RigidBody* b : impl_->newBodies) b->world_ = nullptr;
  for (RigidBody* b : impl_->known) b->world_ = nullptr;
  for (Collider* c : impl_->dirtyColliders) c->world_ = nullptr;
  for (Joint* j : impl_->dirtyJoints) j->world_ = nullptr;
}

float PhysicsWorld::fixedDeltaTime() const { return engine_.time.fixedDeltaTime; }

void PhysicsWorld::SetGravity(const Vec3& g) {
  gravity_ = g;
  impl_->world->setGravity(ToBt(g));
  for (RigidBody* b : impl_->bodies)
    if (b->body_ && b->appliedGravity_) {
      b->body_->setGravity(ToBt(g));
      b->body_->activate(true);
    }
}

int PhysicsWorld::solverIterations() const { return impl_->world->getSolverInfo().m_numIterations; }
void PhysicsWorld::SetSolverIterations(int n) {
  impl_->world->getSolverInfo().m_numIterations = std::max(1, n);
  for (Joint* j : impl_->joints) MarkDirty(j);
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  if (collide) {
    layerMasks_[a] |= 1u << b;
    layerMasks_[b] |= 1u << a;
  } else {
    layerMasks_[a] &= ~(1u << b);
    layerMasks_[b] &= ~(1u << a);
  }
  // Existing pairs were filtered with the old matrix.
  auto* cache = impl_->world->getPairCache();
  auto& objs = impl_->world->getCollisionObjectArray();
  for (int i = 0; i < objs.size(); ++i)
    if (objs[i]->getBroadphaseHandle()) cache->cleanProxyFromPairs(objs[i]->getBroadphaseHandle(), &impl_->dispatcher);
}

bool PhysicsWorld::GetLayerCollision(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return true;
  return (layerMasks_[a] >> b) & 1u;
}

void PhysicsWorld::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  if (!a || !b || a == b) return;
  if (ignore) {
    PushUnique(a->ignored_, b);
    PushUnique(b->ignored_, a);
  } else {
    EraseValue(a->ignored_, b);
    EraseValue(b->ignored_, a);
  }
  Flush();
  auto ObjectOf = [](Collider* c) -> btCollisionObject* {
    if (c->object_) return c->object_.get();
    RigidBody* b = c->attachedRigidbody();
    return b ? b->bullet() : nullptr;
  };
  btCollisionObject* oa = ObjectOf(a);
  btCollisionObject* ob = ObjectOf(b);
  if (oa && ob && oa->getBroadphaseHandle() && ob->getBroadphaseHandle())
    impl_->world->getPairCache()->removeOverlappingPair(oa->getBroadphaseHandle(), ob->getBroadphaseHandle(),
                                                        &impl_->dispatcher);
}

bool PhysicsWorld::IsCollisionIgnored(const Collider* a, const Collider* b) const {
  if (!a || !b) return false;
  return std::find(a->ignored_.begin(), a->ignored_.end(), b) != a->ignored_.end();
}

// ---- membership ------------------------------------------------------------------------------

void PhysicsWorld::Add(RigidBody* b) {
  b->world_ = this;
  PushUnique(impl_->known, b);
  PushUnique(impl_->newBodies, b);
  pending_ = true;
}

void PhysicsWorld::Add(Collider* c) {
  c->world_ = this;
  MarkDirty(c);
}

void PhysicsWorld::Add(Joint* j) {
  j->world_ = this;
  j->inWorld_ = true;
  MarkDirty(j);
}

void PhysicsWorld::MarkDirty(Collider* c) {
  PushUnique(impl_->dirtyColliders, c);
  pending_ = true;
}
void PhysicsWorld::MarkDirty(Joint* j) {
  PushUnique(impl_->dirtyJoints, j);
  pending_ = true;
}
void PhysicsWorld::MarkShapeDirty(RigidBody* b) {
  PushUnique(impl_->dirtyShapes, b);
  pending_ = true;
}

void PhysicsWorld::PushFrames(Joint* j) {
  btTransform fa = ToBt(j->frameAPos_, j->frameARot_), fb = ToBt(j->frameBPos_, j->frameBRot_);
  if (auto* h = dynamic_cast<btHingeConstraint*>(j->bullet()))
    h->setFrames(fa, fb);
  else if (auto* g = dynamic_cast<btGeneric6DofSpring2Constraint*>(j->bullet()))
    g->setFrames(fa, fb);
}

namespace {
void DropConstraint(btDiscreteDynamicsWorld& w, Joint* j) {
  if (!j->bullet()) return;
  w.removeConstraint(j->bullet());
  delete j->bullet();
}
}  // namespace

void PhysicsWorld::Remove(Joint* j) {
  auto& im = *impl_;
  if (j->constraint_) {
    im.world->removeConstraint(j->constraint_);
    delete j->constraint_;
    j->constraint_ = nullptr;
  }
  if (j->bodyA_) EraseValue(j->bodyA_->joints_, j);
  if (j->bodyB_) EraseValue(j->bodyB_->joints_, j);
  j->bodyA_ = j->bodyB_ = nullptr;
  j->inWorld_ = false;
  EraseValue(im.joints, j);
  EraseValue(im.dirtyJoints, j);
}

void PhysicsWorld::Remove(RigidBody* b) {
  auto& im = *impl_;
  EraseValue(im.newBodies, b);
  EraseValue(im.dirtyShapes, b);
  // Joints go before the body they hold.
  std::vector<Joint*> joints = b->joints_;
  for (Joint* j : joints) {
    if (j->constraint_) {
      im.world->removeConstraint(j->constraint_);
      delete j->constraint_;
      j->constraint_ = nullptr;
    }
    if (j->bodyA_) EraseValue(j->bodyA_->joints_, j);
    if (j->bodyB_) EraseValue(j->bodyB_->joints_, j);
    j->bodyA_ = j->bodyB_ = nullptr;
    if (j->inWorld_) MarkDirty(j);
  }
  b->joints_.clear();
  for (Collider* c : b->colliders_) {
    c->owner_ = nullptr;
    c->childIndex_ = -1;
    c->inWorld_ = false;
    MarkDirty(c);
  }
  b->colliders_.clear();
  // Triggers riding on this body look for a new owner too.
  for (Collider* c : im.colliders)
    if (c->owner_ == b) {
      MarkDirty(c);
    }
  if (b->body_) {
    b->pendingVel_ = ToVec(b->body_->getLinearVelocity());
    b->pendingAng_ = ToVec(b->body_->getAngularVelocity());
    im.world->removeRigidBody(b->body_);
    delete b->body_;
    b->body_ = nullptr;
  }
  delete b->compound_;
  b->compound_ = nullptr;
  EraseValue(im.bodies, b);
}

void PhysicsWorld::Forget(RigidBody* b) { EraseValue(impl_->known, b); }

void PhysicsWorld::Forget(Collider* c) {
  // Exclusions outlive switching off and on (the bike swaps collider sets), not destruction.
  for (Collider* o : c->ignored_) EraseValue(o->ignored_, c);
  c->ignored_.clear();
}

void PhysicsWorld::Remove(Collider* c) {
  auto& im = *impl_;
  EraseValue(im.dirtyColliders, c);
  if (c->object_) {
    im.world->removeCollisionObject(c->object_.get());
    c->object_.reset();
  }
  if (c->owner_ && c->childIndex_ >= 0) {
    EraseValue(c->owner_->colliders_, c);
    MarkShapeDirty(c->owner_);
  }
  c->owner_ = nullptr;
  c->childIndex_ = -1;
  c->inWorld_ = false;
  // A body may still point at the shape until its next rebuild.
  if (c->shape_) im.graveyard.push_back(std::move(c->shape_));
  EraseValue(im.colliders, c);
  auto gone = [c](const Impl::PairKey& k) { return k.a == c || k.b == c; };
  im.prevPairs.erase(std::remove_if(im.prevPairs.begin(), im.prevPairs.end(), gone), im.prevPairs.end());
}

// ---- building ----------------------------------------------------------------------------------

namespace {

RigidBody* OwnerFor(Collider* c) {
  for (Node* n = c->node(); n; n = n->parent()) {
    for (size_t i = 0; i < n->ComponentCount(); ++i)
      if (auto* b = dynamic_cast<RigidBody*>(n->ComponentAt(i)); b && b->IsLive() && b->bullet()) return b;
  }
  return nullptr;
}

int Depth(const Node* n) {
  int d = 0;
  for (; n->parent(); n = n->parent()) ++d;
  return d;
}

}  // namespace

void PhysicsWorld::SyncTransforms() {
  Flush();
  PreStep(0.0f);
  impl_->world->updateAabbs();
}

void PhysicsWorld::Flush() {
  if (!pending_) return;
  pending_ = false;
  auto& im = *impl_;
  auto& w = *im.world;

  // New bodies: empty at first; the colliders below them are re-owned.
  for (size_t i = 0; i < im.newBodies.size(); ++i) {
    RigidBody* b = im.newBodies[i];
    if (b->body_ || !b->IsLive()) continue;
    btRigidBody::btRigidBodyConstructionInfo info(b->mass, nullptr, &im.emptyShape);
    b->body_ = new btRigidBody(info);
    b->body_->setUserIndex(kObjBody);
    b->body_->setUserPointer(b);
    b->body_->setDamping(0, 0);
    b->body_->setSleepingThresholds(0.05f, 0.05f);
    b->depth_ = Depth(b->node());
    b->appliedCom_ = b->automaticCenterOfMass ? Vec3(0.0f) : b->centerOfMass;
    b->appliedKinematic_ = b->isKinematic;
    b->appliedGravity_ = b->useGravity;
    b->appliedMass_ = b->mass;
    b->shapeDirty_ = true;
    im.bodies.push_back(b);
    im.bodiesSorted = false;
    PushUnique(im.dirtyShapes, b);
    for (Collider* c : b->node()->GetComponentsInChildren<Collider>())
      if (c->IsLive()) PushUnique(im.dirtyColliders, c);
    for (Joint* j : im.joints)
      if (!j->constraint_) PushUnique(im.dirtyJoints, j);
    for (Joint* j : b->node()->GetComponents<Joint>())
      if (j->inWorld_) PushUnique(im.dirtyJoints, j);
  }
  im.newBodies.clear();
  if (!im.bodiesSorted) {
    std::stable_sort(im.bodies.begin(), im.bodies.end(),
                     [](RigidBody* a, RigidBody* b) { return a->depth_ < b->depth_; });
    im.bodiesSorted = true;
  }

  // Colliders: find their owner and take them into a compound or their own object.
  for (size_t i = 0; i < im.dirtyColliders.size(); ++i) {
    Collider* c = im.dirtyColliders[i];
    if (!c->IsLive()) continue;
    RigidBody* owner = OwnerFor(c);
    bool wasIn = c->inWorld_;
    if (wasIn && owner == c->owner_) continue;
    // Out of the old place.
    if (c->object_) {
      w.removeCollisionObject(c->object_.get());
      c->object_.reset();
    }
    if (c->owner_ && c->childIndex_ >= 0) {
      EraseValue(c->owner_->colliders_, c);
      PushUnique(im.dirtyShapes, c->owner_);
    }
    c->owner_ = owner;
    c->childIndex_ = -1;
    PushUnique(im.colliders, c);
    c->inWorld_ = true;
    Node* n = c->node();
    if (!c->shape_) {
      c->shape_ = c->CreateShape(n->LossyScale(), c->offset_);
      if (!c->shape_) {
        c->inWorld_ = false;
        EraseValue(im.colliders, c);
        continue;
      }
      c->shape_->setUserPointer(c);
    }
    if (owner) {
      Node* on = owner->node();
      c->relRot_ = glm::normalize(glm::inverse(on->Rotation()) * n->Rotation());
      c->relPos_ = glm::inverse(on->Rotation()) * (n->Position() - on->Position());
    }
    if (owner && !c->isTrigger) {
      if (c->StaticOnly()) {
        Log::Warning("Colisor estático em corpo dinâmico ignorado: '" + n->Path() + "'");
        c->inWorld_ = false;
        c->owner_ = nullptr;
        EraseValue(im.colliders, c);
        continue;
      }
      owner->colliders_.push_back(c);
      c->childIndex_ = 0;
      PushUnique(im.dirtyShapes, owner);
      continue;
    }
    // Own object: a static collider, or a trigger (which follows its body, if any).
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(c->shape_.get());
    obj->setUserIndex(kObjCollider);
    obj->setUserPointer(c);
    obj->setFriction(c->material.friction);
    obj->setRestitution(c->material.bounciness);
    obj->setWorldTransform(ToBt(n->Position() + n->Rotation() * c->offset_, n->Rotation()));
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj->setCollisionFlags(flags);
    obj->setActivationState(owner ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    c->object_ = std::move(obj);
    w.addCollisionObject(c->object_.get());
  }
  im.dirtyColliders.clear();

  // Compound shapes, mass and inertia of changed bodies.
  for (size_t i = 0; i < im.dirtyShapes.size(); ++i) {
    RigidBody* b = im.dirtyShapes[i];
    if (!b->body_) continue;
    btRigidBody* rb = b->body_;
    Node* n = b->node();
    bool inWorld = rb->isInWorld();
    if (inWorld) w.removeRigidBody(rb);
    Vec3 oldCom = b->appliedCom_;
    // Centre of mass: authored, or the volume-weighted centre of the colliders.
    float volume = 0.0f;
    Vec3 centroid(0.0f);
    for (Collider* c : b->colliders_) {
      float v = c->Volume(c->node()->LossyScale());
      volume += v;
      centroid += (c->relPos_ + c->relRot_ * c->offset_) * v;
    }
    Vec3 com = b->automaticCenterOfMass ? (volume > 0 ? centroid / volume : Vec3(0.0f)) : b->centerOfMass;
    b->appliedCom_ = com;
    delete b->compound_;
    b->compound_ = nullptr;
    Vec3 inertia(0.0f);
    float mass = std::max(b->mass, 1e-6f);
    if (!b->colliders_.empty()) {
      b->compound_ = new btCompoundShape(false, static_cast<int>(b->colliders_.size()));
      int idx = 0;
      for (Collider* c : b->colliders_) {
        Vec3 p = c->relPos_ + c->relRot_ * c->offset_ - com;
        b->compound_->addChildShape(ToBt(p, c->relRot_), c->shape_.get());
        c->childIndex_ = idx++;
        float share = volume > 0 ? c->Volume(c->node()->LossyScale()) / volume
                                 : 1.0f / static_cast<float>(b->colliders_.size());
        float m = mass * share;
        btVector3 li;
        c->shape_->calculateLocalInertia(m, li);
        // Diagonal of the child's tensor turned into the body's axes, then moved to the centre of mass.
        glm::mat3 r = glm::mat3_cast(c->relRot_);
        glm::mat3 t = r * glm::mat3(glm::vec3(li.x(), 0, 0), glm::vec3(0, li.y(), 0), glm::vec3(0, 0, li.z())) *
                      glm::transpose(r);
        Vec3 diag(t[0][0], t[1][1], t[2][2]);
        Vec3 d2 = p * p;
        inertia += diag + m * Vec3(d2.y + d2.z, d2.x + d2.z, d2.x + d2.y);
      }
      rb->setCollisionShape(b->compound_);
      Collider* first = b->colliders_.front();
      rb->setFriction(first->material.friction);
      rb->setRestitution(first->material.bounciness);
    } else {
      rb->setCollisionShape(&im.emptyShape);
      inertia = Vec3(0.1f * mass);
    }
    b->localInertia_ = inertia;
    b->appliedMass_ = b->mass;
    // Pose: keep the node where it is (a built body) or take the node's (a new one).
    Quat rot = b->shapeDirty_ ? n->Rotation() : ToQuat(rb->getOrientation());
    Vec3 nodePos = b->shapeDirty_ ? n->Position() : ToVec(rb->getCenterOfMassPosition()) - rot * oldCom;
    btTransform t = ToBt(nodePos + rot * com, rot);
    rb->setWorldTransform(t);
    rb->setInterpolationWorldTransform(t);
    bool kin = b->isKinematic;
    b->appliedKinematic_ = kin;
    rb->setMassProps(kin ? 0.0f : mass, kin ? btVector3(0, 0, 0) : ToBt(inertia));
    int flags = rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (kin) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb->setCollisionFlags(flags);
    rb->setActivationState(kin ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    if (kin) rb->forceActivationState(DISABLE_DEACTIVATION);
    b->appliedGravity_ = b->useGravity;
    if (b->useGravity)
      rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else
      rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    w.addRigidBody(rb);
    if (!b->useGravity) rb->setGravity(btVector3(0, 0, 0));
    rb->updateInertiaTensor();
    if (b->shapeDirty_) {
      if (!kin) {
        rb->setLinearVelocity(ToBt(b->pendingVel_));
        rb->setAngularVelocity(ToBt(b->pendingAng_));
      }
      b->nodeVersion_ = n->TransformVersion();
      b->shapeDirty_ = false;
    }
    // Joint frames are kept in centre-of-mass space.
    Vec3 delta = com - oldCom;
    if (delta != Vec3(0.0f))
      for (Joint* j : b->joints_) {
        if (j->bodyA_ == b) j->frameAPos_ -= delta;
        if (j->bodyB_ == b) j->frameBPos_ -= delta;
        PushFrames(j);
      }
  }
  im.dirtyShapes.clear();

  // Joints.
  for (size_t i = 0; i < im.dirtyJoints.size(); ++i) {
    Joint* j = im.dirtyJoints[i];
    if (!j->inWorld_ || !j->IsLive()) continue;
    DropConstraint(w, j);
    j->constraint_ = nullptr;
    if (j->bodyA_) EraseValue(j->bodyA_->joints_, j);
    if (j->bodyB_) EraseValue(j->bodyB_->joints_, j);
    j->bodyA_ = j->bodyB_ = nullptr;
    PushUnique(im.joints, j);
    RigidBody* a = nullptr;
    for (RigidBody* rb : j->node()->GetComponents<RigidBody>())
      if (rb->IsLive() && rb->body_) a = rb;
    RigidBody* bb = j->connectedBody;
    bool gone = bb && std::find(im.known.begin(), im.known.end(), bb) == im.known.end();
    if (!a || gone || (bb && (!bb->IsLive() || !bb->body_)) || a == bb) continue;
    btRigidBody& ba = *a->body_;
    btRigidBody& bbt = bb ? *bb->body_ : btTypedConstraint::getFixedBody();
    j->frameARot_ = j->FrameRotation();
    j->frameAPos_ = j->anchor - a->appliedCom_;
    Quat aRot = ToQuat(ba.getOrientation());
    Vec3 worldPos = ToVec(ba.getCenterOfMassPosition()) + aRot * j->frameAPos_;
    Quat worldRot = aRot * j->frameARot_;
    Quat bRot = bb ? ToQuat(bbt.getOrientation()) : Quat(1, 0, 0, 0);
    Vec3 bPos = bb ? ToVec(bbt.getCenterOfMassPosition()) : Vec3(0.0f);
    j->frameBRot_ = glm::normalize(glm::inverse(bRot) * worldRot);
    j->frameBPos_ = glm::inverse(bRot) * (worldPos - bPos);
    j->constraint_ = j->Create(ba, bbt, j->frameARot_, j->frameAPos_, j->frameBRot_, j->frameBPos_);
    j->bodyA_ = a;
    j->bodyB_ = bb;
    a->joints_.push_back(j);
    if (bb) bb->joints_.push_back(j);
    int n = j->solverIterations;
    if (n <= 0)
      n = std::max({a->solverIterations, a->solverVelocityIterations, bb ? bb->solverIterations : 0,
                    bb ? bb->solverVelocityIterations : 0});
    a->appliedIterations_ = std::max(a->solverIterations, a->solverVelocityIterations);
    if (bb) bb->appliedIterations_ = std::max(bb->solverIterations, bb->solverVelocityIterations);
    j->constraint_->setOverrideNumSolverIterations(n > solverIterations() ? n : -1);
    j->Update();
    j->reaim_ = false;
    w.addConstraint(j->constraint_, !j->enableCollision);
    ba.activate(true);
    if (bb) bbt.activate(true);
  }
  im.dirtyJoints.clear();
  im.graveyard.clear();
}

void PhysicsWorld::ApplyKinematic(RigidBody* b) {
  if (!b->body_) return;
  btRigidBody* rb = b->body_;
  auto& w = *impl_->world;
  bool kin = b->isKinematic;
  b->appliedKinematic_ = kin;
  w.removeRigidBody(rb);
  // Into or out of kinematic, the body is at rest.
  rb->setLinearVelocity(btVector3(0, 0, 0));
  rb->setAngularVelocity(btVector3(0, 0, 0));
  rb->clearForces();
  b->force_ = b->torque_ = Vec3(0.0f);
  b->hasForces_ = false;
  float mass = std::max(b->mass, 1e-6f);
  rb->setMassProps(kin ? 0.0f : mass, kin ? btVector3(0, 0, 0) : ToBt(b->localInertia_));
  int flags = rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (kin) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  rb->setCollisionFlags(flags);
  rb->setInterpolationWorldTransform(rb->getWorldTransform());
  w.addRigidBody(rb);
  if (!b->appliedGravity_) rb->setGravity(btVector3(0, 0, 0));
  rb->updateInertiaTensor();
  rb->forceActivationState(kin ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  rb->activate(true);
}

// ---- stepping ----------------------------------------------------------------------------------

void PhysicsWorld::PreStep(float dt) {
  auto& im = *impl_;
  for (RigidBody* b : im.bodies) {
    btRigidBody* rb = b->body_;
    if (!rb) continue;
    // Settings changed through the fields.
    if (b->isKinematic != b->appliedKinematic_) ApplyKinematic(b);
    if (b->mass != b->appliedMass_ && !b->appliedKinematic_) {
      b->appliedMass_ = b->mass;
      MarkShapeDirty(b);
    }
    if (!b->automaticCenterOfMass && b->centerOfMass != b->appliedCom_) MarkShapeDirty(b);
    if (b->useGravity != b->appliedGravity_) {
      b->appliedGravity_ = b->useGravity;
      if (b->useGravity) {
        rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(ToBt(gravity_));
      } else {
        rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(btVector3(0, 0, 0));
      }
      rb->activate(true);
    }
    if (std::max(b->solverIterations, b->solverVelocityIterations) != b->appliedIterations_)
      for (Joint* j : b->joints_) MarkDirty(j);
  }
  if (pending_) Flush();

  for (RigidBody* b : im.bodies) {
    btRigidBody* rb = b->body_;
    if (!rb) continue;
    Node* n = b->node();
    // The node was moved by code: teleport, keeping the velocities.
    if (n->TransformVersion() != b->nodeVersion_) {
      Quat rot = n->Rotation();
      btTransform t = ToBt(n->Position() + rot * b->appliedCom_, rot);
      rb->setWorldTransform(t);
      rb->setInterpolationWorldTransform(t);
      rb->activate(true);
      b->nodeVersion_ = n->TransformVersion();
    }
    if (b->hasMovePos_ || b->hasMoveRot_) {
      Quat rot = b->hasMoveRot_ ? b->moveRot_ : ToQuat(rb->getOrientation());
      Vec3 pos = b->hasMovePos_ ? b->movePos_ : b->position();
      btTransform t = ToBt(pos + rot * b->appliedCom_, rot);
      if (rb->isKinematicObject() && dt > 0) {
        // The body reaches the target at the end of the step: it stays where it is for the
        // solver, and Bullet derives its velocity from a start one move behind.
        btTransform now = rb->getWorldTransform();
        btTransform back(now.getRotation() * (t.getRotation().inverse() * now.getRotation()),
                         now.getOrigin() - (t.getOrigin() - now.getOrigin()));
        rb->setInterpolationWorldTransform(back);
        b->moveEndPos_ = ToVec(t.getOrigin());
        b->moveEndRot_ = ToQuat(t.getRotation());
      } else {
        rb->setWorldTransform(t);
        rb->setInterpolationWorldTransform(t);
      }
      rb->activate(true);
      if (dt > 0) {
        b->hasMovePos_ = b->hasMoveRot_ = false;
        b->kinematicMoved_ = rb->isKinematicObject();
      }
    }
    if (dt <= 0) continue;
    if (b->hasForces_) {
      if (!rb->isStaticOrKinematicObject()) {
        rb->applyCentralForce(ToBt(b->force_));
        rb->applyTorque(ToBt(b->torque_));
      }
      b->force_ = b->torque_ = Vec3(0.0f);
      b->hasForces_ = false;
    }
    b->prevVelocity_ = ToVec(rb->getLinearVelocity());
    b->prevAngular_ = ToVec(rb->getAngularVelocity());
  }

  // Triggers ride along with their bodies.
  for (Collider* c : im.colliders)
    if (c->object_ && c->owner_) {
      Node* n = c->node();
      c->object_->setWorldTransform(ToBt(n->Position() + n->Rotation() * c->offset_, n->Rotation()));
    }

  // Joints: re-aimed axes and live settings.
  for (Joint* j : im.joints) {
    if (!j->constraint_) continue;
    if (j->reaim_) {
      j->reaim_ = false;
      btRigidBody& a = j->constraint_->getRigidBodyA();
      btRigidBody& b = j->constraint_->getRigidBodyB();
      j->frameARot_ = j->FrameRotation();
      Quat worldRot = ToQuat(a.getOrientation()) * j->frameARot_;
      j->frameBRot_ = glm::normalize(glm::inverse(ToQuat(b.getOrientation())) * worldRot);
      PushFrames(j);
    }
    j->Update();
  }
}

void PhysicsWorld::WriteBack() {
  auto& im = *impl_;
  // Parents first: a child's node version then shows whether its parent's write moved it.
  for (RigidBody* b : im.bodies) {
    btRigidBody* rb = b->body_;
    if (!rb) continue;
    Node* n = b->node();
    bool movedByParent = n->TransformVersion() != b->nodeVersion_;
    if (rb->isKinematicObject()) {
      if (movedByParent) {
        // A kinematic body follows its node.
        Quat rot = n->Rotation();
        btTransform t = ToBt(n->Position() + rot * b->appliedCom_, rot);
        rb->setWorldTransform(t);
        rb->setInterpolationWorldTransform(t);
      } else if (b->kinematicMoved_) {
        btTransform end(ToBt(b->moveEndRot_), ToBt(b->moveEndPos_));
        rb->setWorldTransform(end);
        rb->setInterpolationWorldTransform(end);
        Quat rot = ToQuat(rb->getOrientation());
        n->SetPositionAndRotation(ToVec(rb->getCenterOfMassPosition()) - rot * b->appliedCom_, rot);
      }
      b->kinematicMoved_ = false;
      continue;
    }
    if (!rb->isActive() && !movedByParent) continue;
    Quat rot = ToQuat(rb->getOrientation());
    n->SetPositionAndRotation(ToVec(rb->getCenterOfMassPosition()) - rot * b->appliedCom_, rot);
  }
  for (RigidBody* b : im.bodies) b->nodeVersion_ = b->node()->TransformVersion();
  for (Collider* c : im.colliders)
    if (c->object_ && c->owner_) {
      Node* n = c->node();
      c->object_->setWorldTransform(ToBt(n->Position() + n->Rotation() * c->offset_, n->Rotation()));
    }
}

void PhysicsWorld::FixedStep(Engine&, float dt) {
  if (dt <= 0) return;
  Flush();
  PreStep(dt);
  impl_->stepDt = dt;
  impl_->world->stepSimulation(dt, 0, dt);
  ++steps_;
  WriteBack();
  ReportContacts();
}

// ---- contacts ----------------------------------------------------------------------------------

namespace {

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

void PhysicsWorld::ReportContacts() {
  auto& im = *impl_;
  auto PreStepPointVelocity = [](const Collider* c, const Vec3& p) {
    RigidBody* b = c ? c->attachedRigidbody() : nullptr;
    if (!b || !b->bullet()) return Vec3(0.0f);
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
      Vec3 imp = n * cp.getAppliedImpulse() + ToVec(cp.m_lateralFrictionDir1) * cp.m_appliedImpulseLateral1 +
                 ToVec(cp.m_lateralFrictionDir2) * cp.m_appliedImpulseLateral2;
      Vec3 p = ToVec(cp.getPositionWorldOnA());
      Impl::PointEntry e;
      e.point = {p, n, cp.getDistance()};
      e.relVel = PreStepPointVelocity(c1, p) - PreStepPointVelocity(c0, p);
      e.impulse = imp;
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
    size_t j = i;
    Vec3 imp(0.0f);
    while (j < im.entries.size() && im.entries[j].key == im.entries[i].key) imp += im.entries[j++].impulse;
    Impl::PairKey key = im.entries[i].key;
    im.curPairs.push_back(key);
    while (prev < im.prevPairs.size() && im.prevPairs[prev] < key) ++prev;
    bool old = prev < im.prevPairs.size() && im.prevPairs[prev] == key;
    if (!old) {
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
  std::swap(im.prevPairs, im.curPairs);

  // Callbacks last: they may switch colliders and bodies on and off.
  for (size_t i = 0; i < im.began.size(); ++i) {
    Impl::Began b = im.began[i];
    Collider* a = b.key.a;
    Collider* c = b.key.b;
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
    ca.points = std::span<const ContactPoint>(im.pointsA.data() + b.first, b.count);
    ForSide(a, [&ca](Behaviour& beh) { beh.OnContact(ca); });
    if (!c->IsLive() || !a->IsLive()) continue;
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

// ---- rays --------------------------------------------------------------------------------------

namespace {

struct RayCallback : btCollisionWorld::RayResultCallback {
  RayCallback(const btVector3& from, const btVector3& to, uint32_t mask, bool triggers, std::vector<RaycastHit>* all)
      : from(from), to(to), mask(mask), triggers(triggers), all(all) {
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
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
    Collider* c = o->getCollisionShape()->isCompound() ? ColliderOf(o, index) : ColliderOf(o, -1);
    if (!c || !((mask >> c->layer()) & 1u) || (c->isTrigger && !triggers)) return m_closestHitFraction;
    btVector3 n = normalInWorld ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    RaycastHit h;
    h.point = ToVec(from.lerp(to, r.m_hitFraction));
    h.normal = ToVec(n.normalized());
    h.distance = r.m_hitFraction * (to - from).length();
    h.collider = c;
    h.body = c->attachedRigidbody();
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
  const btTransform inv = t.inverse();
  const btVector3 o = inv * from;
  const btVector3 d = inv.getBasis() * (to - from);
  btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT, sign = 0;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < btScalar(1e-12)) {
      if (o[i] < -h[i] || o[i] > h[i]) return false;  // parallel to this pair of faces, outside them
      continue;
    }
    btScalar t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i], s = -1;  // in through the -h face
    if (t1 > t2) {
      std::swap(t1, t2);
      s = 1;
    }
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
  BroadphaseRay(const btVector3& from, const btVector3& to, RayCallback& cb) : from(from), to(to), cb(cb) {
    fromT.setIdentity();
    fromT.setOrigin(from);
    toT.setIdentity();
    toT.setOrigin(to);
    btVector3 dir = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = dir.dot(to - from);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    if (cb.m_closestHitFraction == btScalar(0)) return false;
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!cb.needsCollision(o->getBroadphaseHandle())) return true;
    const btCollisionShape* shape = o->getCollisionShape();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      Box(o, o->getWorldTransform(), static_cast<const btBoxShape*>(shape), nullptr);
    } else if (shape->isCompound()) {
      auto* comp = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < comp->getNumChildShapes(); ++i) {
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
          cb.m_closestHitFraction = std::min(cb.m_closestHitFraction, forward.m_closestHitFraction);
        }
      }
    } else {
      btCollisionWorld::rayTestSingle(fromT, toT, o, shape, o->getWorldTransform(), cb);
    }
    return true;
  }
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
      m_closestHitFraction = cb.addSingleResult(mine, normalInWorld);
      return m_closestHitFraction;
    }
    RayCallback& cb;
    int index;
  };
  btVector3 from, to;
  btTransform fromT, toT;
  RayCallback& cb;
};

void CastRay(btCollisionWorld& world, const btVector3& from, const btVector3& to, RayCallback& cb) {
  BroadphaseRay ray(from, to, cb);
  world.getBroadphase()->rayTest(from, to, ray);
}

}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& dir, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask, bool hitTriggers) {
  Flush();
  Vec3 d = Normalise(dir);
  if (d == Vec3(0.0f) || !(maxDistance > 0)) return false;
  float len = std::min(maxDistance, 1.0e6f);
  btVector3 from = ToBt(origin), to = ToBt(origin + d * len);
  RayCallback cb(from, to, layerMask, hitTriggers, nullptr);
  CastRay(*impl_->world, from, to, cb);
  if (!cb.hasHit()) return false;
  hit = cb.best;
  return true;
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& dir, float maxDistance, uint32_t layerMask,
                           bool hitTriggers) {
  RaycastHit hit;
  return Raycast(origin, dir, hit, maxDistance, layerMask, hitTriggers);
}

int PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& dir, std::vector<RaycastHit>& hits, float maxDistance,
                             uint32_t layerMask, bool hitTriggers) {
  hits.clear();
  Flush();
  Vec3 d = Normalise(dir);
  if (d == Vec3(0.0f) || !(maxDistance > 0)) return 0;
  float len = std::min(maxDistance, 1.0e6f);
  btVector3 from = ToBt(origin), to = ToBt(origin + d * len);
  RayCallback cb(from, to, layerMask, hitTriggers, &hits);
  CastRay(*impl_->world, from, to, cb);
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return static_cast<int>(hits.size());
}

}  // namespace zel
