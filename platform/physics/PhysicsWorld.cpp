/*
 * Keeps the engine's bodies, colliders and joints mirrored in a Bullet world and decides which of
 * them may touch. Adding a component or marking it dirty only queues it and sets pending_, so that
 * several changes can share one flush, while removal takes it out of Bullet at once. Bodies,
 * joints and colliders hold raw pointers to each other, so removing one also clears the links on
 * the other side and requeues what is left behind. Contacts are filtered in two places that both
 * use MayCollide: Filter for broadphase pairs and ChildPair for the children of compounds.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HeightFieldContacts.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/RigidBody.h"

namespace zel {

namespace {

// Replaces Bullet's default product: 0.6 on 0.2 gives 0.4 here, where the product would be 0.12.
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

// These hooks are Bullet globals, shared by every world in the process, so they are set once.
// Bullet calls the contact-added hook only for objects that carry the custom material callback
// flag.
struct OneTimeSetup {
  OneTimeSetup() {
    gContactAddedCallback = &SphereOnHeightField;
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
    // A trigger riding on a body has its own collision object, so BodyOf finds nothing and the
    // body comes from the collider.
    if (!b0 && c0) b0 = c0->attachedRigidbody();
    if (!b1 && c1) b1 = c1->attachedRigidbody();
    bool dyn0 = o0->getUserIndex() == kObjBody && !o0->isStaticOrKinematicObject();
    bool dyn1 = o1->getUserIndex() == kObjBody && !o1->isStaticOrKinematicObject();
    // One side must be a dynamic body, or a trigger must face something with a body. A static
    // trigger against a kinematic body is kept, so it can still report; a static box against the
    // same body is dropped.
    if (!dyn0 && !dyn1 && !((t0 && b1) || (t1 && b0))) return false;
    if (b0 && b0 == b1) return false;
    if (c0 && c1) return MayCollide(c0, c1);
    return true;
  }
};

}  // namespace

// An index outside a compound falls back to child 0, so 5 in a compound of 3 names the first
// child. An empty compound gives null.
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

// Null on either side counts as allowed. Only a's exclusions are searched, which is enough because
// IgnoreCollision writes both lists.
bool MayCollide(const Collider* a, const Collider* b) {
  if (!a || !b) return true;
  if (a->world_ && !a->world_->GetLayerCollision(a->layer(), b->layer())) return false;
  for (Collider* c : a->ignored_)
    if (c == b) return false;
  return true;
}

PhysicsWorld::Impl::Impl() {
  static OneTimeSetup setup;
  // Bullet looks algorithms up by ordered type pair, so both orders are registered; m_swapped
  // tells the box-first one that its shapes arrive reversed.
  boxSphere.m_swapped = true;
  dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox);
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere);
  boxCapsule.m_swapped = true;
  dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &capsuleBox);
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &boxCapsule);
  world = std::make_unique<ZelDynamicsWorld>(*this);
  filter = std::make_unique<Filter>();
  world->getPairCache()->setOverlapFilterCallback(filter.get());
  world->getSolverInfo().m_numIterations = 10;
  // Only awake objects get their bounds refreshed each step: static colliders never move (they do
  // not follow their node) and a sleeping body is woken by anything that moves it.
  world->setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() = default;

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
  layerMasks_.fill(~0u);
  // Bullet starts with its own gravity of -10, so the engine's value is passed on from the start.
  impl_->world->setGravity(ToBt(gravity_));
}

PhysicsWorld::~PhysicsWorld() {
  // Components outliving the world (engine teardown) must not reach back into it.
  auto& w = *impl_->world;
  // Constraints go first because they refer to bodies. DropConstraint leaves the world's joint
  // list alone, so the loop can walk it, whereas Remove would erase from it.
  for (Joint* j : impl_->joints) {
    DropConstraint(j);
    j->world_ = nullptr;
    j->inWorld_ = false;
  }
  // Each group's collision object is a member of the group, so it must leave the Bullet world
  // before clear() frees it.
  for (auto& [key, g] : impl_->groups)
    if (g->inWorld) w.removeCollisionObject(&g->object);
  impl_->groups.clear();
  impl_->riders.clear();
  for (Collider* c : impl_->colliders) {
    if (c->object_) w.removeCollisionObject(c->object_.get());
    c->object_.reset();
    c->group_ = nullptr;
    c->childIndex_ = -1;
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
  // Components still waiting for their first flush are in these queues and may not be in the live
  // lists, yet already point at this world.
  for (RigidBody* b : impl_->newBodies) b->world_ = nullptr;
  for (Collider* c : impl_->dirtyColliders) c->world_ = nullptr;
  for (Joint* j : impl_->dirtyJoints) j->world_ = nullptr;
}

float PhysicsWorld::fixedDeltaTime() const { return engine_.time.fixedDeltaTime; }

void PhysicsWorld::SetGravity(const Vec3& g) {
  gravity_ = g;
  impl_->world->setGravity(ToBt(g));
  // Bullet's own setGravity passes over sleeping bodies, so each body flagged as taking gravity is
  // set and woken here.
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

// Both rows are written to keep the matrix symmetric: layers 3 and 8 change bit 8 of row 3 and bit
// 3 of row 8. The range check also keeps the shifts within 32 bits.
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
  // Pending colliders must be placed first, or ObjectOf would look up an object that is about to
  // change.
  Flush();
  auto ObjectOf = [](Collider* c) -> btCollisionObject* {
    if (c->object_) return c->object_.get();
    if (c->group_) return &c->group_->object;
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
  PushUnique(impl_->newBodies, b);
  pending_ = true;
}

void PhysicsWorld::Add(Collider* c) {
  c->world_ = this;
  MarkDirty(c);
}

void PhysicsWorld::Add(Joint* j) {
  j->world_ = this;
  // Set right away, so Remove(RigidBody) and Rebuild can tell an enabled joint from a disabled one
  // even before it is built.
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

// The one way a joint leaves Bullet: its constraint goes and neither body lists it any more.
void PhysicsWorld::DropConstraint(Joint* j) {
  inertStale_ = true;
  if (j->constraint_) {
    impl_->world->removeConstraint(j->constraint_);
    delete j->constraint_;
    j->constraint_ = nullptr;
  }
  if (j->bodyA_) EraseValue(j->bodyA_->joints_, j);
  if (j->bodyB_) EraseValue(j->bodyB_->joints_, j);
  j->bodyA_ = j->bodyB_ = nullptr;
}

void PhysicsWorld::Remove(Joint* j) {
  auto& im = *impl_;
  DropConstraint(j);
  j->inWorld_ = false;
  EraseValue(im.joints, j);
  EraseValue(im.dirtyJoints, j);
}

void PhysicsWorld::Remove(RigidBody* b) {
  auto& im = *impl_;
  inertStale_ = true;
  EraseValue(im.newBodies, b);
  EraseValue(im.dirtyShapes, b);
  // Joints go before the body they hold.
  std::vector<Joint*> joints = b->joints_;
  // A copy is walked because DropConstraint erases from b->joints_. Joints still enabled are
  // queued again.
  for (Joint* j : joints) {
    DropConstraint(j);
    if (j->inWorld_) MarkDirty(j);
  }
  b->joints_.clear();
  // The body's colliders outlive it here: each loses its owner and place and is queued for a new
  // one.
  for (Collider* c : b->colliders_) {
    c->owner_ = nullptr;
    c->childIndex_ = -1;
    c->inWorld_ = false;
    MarkDirty(c);
  }
  b->colliders_.clear();
  // Triggers riding on this body look for a new owner too; until then they are static.
  for (Collider* c : im.riders)
    if (c->owner_ == b) {
      c->owner_ = nullptr;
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

// The loop edits only the other colliders' lists; IgnoreCollision refuses a == b, so c is never in
// the list being walked.
void PhysicsWorld::Forget(Collider* c) {
  // Exclusions outlive switching off and on (the bike swaps collider sets), not destruction.
  for (Collider* o : c->ignored_) EraseValue(o->ignored_, c);
  c->ignored_.clear();
}

void PhysicsWorld::Remove(Collider* c) {
  auto& im = *impl_;
  inertStale_ = true;
  EraseValue(im.dirtyColliders, c);
  // Read first, since Unplace takes the collider out of its group.
  const bool grouped = c->group_ != nullptr;
  Unplace(c);
  if (grouped) RefreshGroups();
  if (!im.dirtyShapes.empty()) pending_ = true;
  c->owner_ = nullptr;
  c->inWorld_ = false;
  // A body may still point at the shape until its next rebuild.
  if (c->shape_) im.graveyard.push_back(std::move(c->shape_));
  EraseValue(im.colliders, c);
  // Pairs are matched by address, so an old entry could otherwise be taken for a new collider
  // allocated in the same place.
  auto gone = [c](const Impl::PairKey& k) { return k.a == c || k.b == c; };
  im.prevPairs.erase(std::remove_if(im.prevPairs.begin(), im.prevPairs.end(), gone), im.prevPairs.end());
}

}  // namespace zel
