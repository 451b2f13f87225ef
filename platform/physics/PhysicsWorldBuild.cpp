// PhysicsWorld: building Bullet objects from the components.
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/RigidBody.h"

namespace zel {

namespace {

// Climbs from the collider's own node towards the root, so the nearest body wins. Bodies whose
// bullet() is still null are passed over, which is why Flush creates new bodies before it looks
// for owners.
RigidBody* OwnerFor(Collider* c) {
  for (Node* n = c->node(); n; n = n->parent()) {
    for (size_t i = 0; i < n->ComponentCount(); ++i)
      if (auto* b = dynamic_cast<RigidBody*>(n->ComponentAt(i)); b && b->IsLive() && b->bullet()) return b;
  }
  return nullptr;
}

// Counts the parents above a node: a root gives 0, its grandchild 2. Flush sorts bodies by this so
// that parents come before their children.
int Depth(const Node* n) {
  int d = 0;
  for (; n->parent(); n = n->parent()) ++d;
  return d;
}

}  // namespace

// Flush has to come first so that pending objects exist when PreStep runs with a zero time step.
// The bounds are refreshed last, once the poses are in place.
void PhysicsWorld::SyncTransforms() {
  Flush();
  PreStep(0.0f);
  impl_->world->updateAabbs();
}

// Works in a fixed order: bodies, collider owners, static groups, compounds with their mass, then
// joints. Each stage fills the lists of the next or needs its results; joint frames, for example,
// need the final centre of mass. The loops go by index and read the size again each time, so
// entries appended during a pass are handled too.
void PhysicsWorld::Flush() {
  if (!pending_) return;
  // Cleared before the work, so a nested call returns at once and a request raised meanwhile is
  // kept for the next call.
  pending_ = false;
  inertStale_ = true;
  auto& im = *impl_;
  auto& w = *im.world;

  // New bodies: empty at first; the colliders below them are re-owned.
  for (size_t i = 0; i < im.newBodies.size(); ++i) {
    RigidBody* b = im.newBodies[i];
    // An entry listed twice, or switched off before the flush, is passed over here.
    if (b->body_ || !b->IsLive()) continue;
    btRigidBody::btRigidBodyConstructionInfo info(b->mass, nullptr, &im.emptyShape);
    b->body_ = new btRigidBody(info);
    b->body_->setUserIndex(kObjBody);
    b->body_->setUserPointer(b);
    b->body_->setDamping(0, 0);
    // Far below Bullet's defaults of 0.8 and 1.0, so a body must be almost still before it may
    // sleep.
    b->body_->setSleepingThresholds(0.05f, 0.05f);
    b->depth_ = Depth(b->node());
    b->appliedCom_ = b->automaticCenterOfMass ? Vec3(0.0f) : b->centerOfMass;
    b->appliedKinematic_ = b->isKinematic;
    b->appliedGravity_ = b->useGravity;
    b->appliedMass_ = b->mass;
    // Tells the compound pass to take the pose from the node and to apply the pending velocities,
    // as the Bullet body has neither yet.
    b->shapeDirty_ = true;
    im.bodies.push_back(b);
    im.bodiesSorted = false;
    PushUnique(im.dirtyShapes, b);
    // These colliders may so far belong to a body further up or to a static group. The new body
    // can now be nearer, so each one looks for its owner again.
    for (Collider* c : b->node()->GetComponentsInChildren<Collider>())
      if (c->IsLive()) PushUnique(im.dirtyColliders, c);
    // A joint without a constraint may have been waiting for this body as its other end.
    for (Joint* j : im.joints)
      if (!j->constraint_) PushUnique(im.dirtyJoints, j);
    // Joints on this node may not be in im.joints yet, since they enter it only in the joint pass.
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
    // Already placed under the same owner, so nothing is done. To have such a collider placed
    // afresh, inWorld_ must be cleared first.
    if (wasIn && c->owner_ == owner) continue;
    // Must run before owner_ and childIndex_ are overwritten, because it reads them to find where
    // the collider sits now.
    Unplace(c);
    c->owner_ = owner;
    c->childIndex_ = -1;
    PushUnique(im.colliders, c);
    c->inWorld_ = true;
    Node* n = c->node();
    // A shape that already exists is reused as it is; the node's scale goes into it only when
    // shape_ is null.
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
      // The collider's pose in the owner's axes, in world units. With the owner at (10,0,0) turned
      // 90 degrees about Y and the collider at (12,0,0), relPos_ is (0,0,2).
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
      // A placeholder: any value from 0 up tells Unplace that the collider is in colliders_. The
      // compound pass sets the real index.
      c->childIndex_ = 0;
      PushUnique(im.dirtyShapes, owner);
      continue;
    }
    if (!owner && !c->isTrigger && !c->StaticOnly()) {
      PlaceStatic(c);
      continue;
    }
    // Own object: a height field or mesh, or a trigger (which follows its body, if any).
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(c->shape_.get());
    obj->setUserIndex(kObjCollider);
    obj->setUserPointer(c);
    obj->setFriction(c->material.friction);
    obj->setRestitution(c->material.bounciness);
    obj->setWorldTransform(ToBt(n->Position() + n->Rotation() * c->offset_, n->Rotation()));
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    // Bullet still finds the overlaps of a trigger, but the solver does not push anything apart.
    if (c->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // Height fields have their sphere contacts mended as they are made (HeightFieldContacts.h).
    if (c->shape_->getShapeType() == TERRAIN_SHAPE_PROXYTYPE) flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    obj->setCollisionFlags(flags);
    // A trigger that follows a body stays active so that its bounds keep being refreshed as it
    // moves.
    obj->setActivationState(owner ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    c->object_ = std::move(obj);
    w.addCollisionObject(c->object_.get());
    // Solid colliders with an owner have left the loop above, so the riders are all triggers.
    if (owner) im.riders.push_back(c);
  }
  im.dirtyColliders.clear();
  // Run once after all the colliders are placed, so a patch that gained many of them has its
  // bounds worked out a single time.
  RefreshGroups();

  // Compound shapes, mass and inertia of changed bodies.
  for (size_t i = 0; i < im.dirtyShapes.size(); ++i) {
    RigidBody* b = im.dirtyShapes[i];
    if (!b->body_) continue;
    btRigidBody* rb = b->body_;
    Node* n = b->node();
    bool inWorld = rb->isInWorld();
    // Bullet chooses the collision filter when a body is added, by whether it is static or
    // kinematic, so the body is taken out while shape, mass and flags change and added again
    // afterwards.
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
    // Volumes 1 and 3 at x = 0 and x = 4 give 12 / 4 = 3. Without any volume the centre falls back
    // to the node's origin.
    Vec3 com = b->automaticCenterOfMass ? (volume > 0 ? centroid / volume : Vec3(0.0f)) : b->centerOfMass;
    b->appliedCom_ = com;
    // The body still points at the old compound until setCollisionShape below, so its shape must
    // not be used in between. The child shapes are not deleted with it.
    delete b->compound_;
    b->compound_ = nullptr;
    Vec3 inertia(0.0f);
    // Bullet takes a mass of zero as static; the floor keeps a non-kinematic body movable.
    float mass = std::max(b->mass, 1e-6f);
    if (!b->colliders_.empty()) {
      // False means no bounds tree, which makes ray casts go through these children one by one.
      b->compound_ = new btCompoundShape(false, static_cast<int>(b->colliders_.size()));
      int idx = 0;
      for (Collider* c : b->colliders_) {
        Vec3 p = c->relPos_ + c->relRot_ * c->offset_ - com;
        b->compound_->addChildShape(ToBt(p, c->relRot_), c->shape_.get());
        c->childIndex_ = idx++;
        // Mass is shared out by volume: mass 8 over volumes 1 and 3 gives 2 and 6. If all volumes
        // are zero, the shares are equal.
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
        // The parallel axis theorem: a child of mass 2 at (0,3,0) adds 2 * (9,0,9) = (18,0,18) to
        // its own diagonal.
        inertia += diag + m * Vec3(d2.y + d2.z, d2.x + d2.z, d2.x + d2.y);
      }
      rb->setCollisionShape(b->compound_);
      // Bullet holds one friction and one restitution per object, so the first collider speaks for
      // the whole compound.
      Collider* first = b->colliders_.front();
      rb->setFriction(first->material.friction);
      rb->setRestitution(first->material.bounciness);
    } else {
      rb->setCollisionShape(&im.emptyShape);
      // Bullet reads zero inertia as unable to turn, so a body without colliders gets a small
      // value: mass 10 gives 1 on each axis.
      inertia = Vec3(0.1f * mass);
    }
    b->localInertia_ = inertia;
    b->appliedMass_ = b->mass;
    // Pose: keep the node where it is (a built body) or take the node's (a new one).
    Quat rot = b->shapeDirty_ ? n->Rotation() : ToQuat(rb->getOrientation());
    // Bullet's origin is the centre of mass, so the old offset is taken off and the new one added.
    // Unrotated, with the centre at x = 5 and an old offset of 1, the node is at 4; a new offset
    // of 3 puts the centre at 7 and the node stays put.
    Vec3 nodePos = b->shapeDirty_ ? n->Position() : ToVec(rb->getCenterOfMassPosition()) - rot * oldCom;
    btTransform t = ToBt(nodePos + rot * com, rot);
    rb->setWorldTransform(t);
    rb->setInterpolationWorldTransform(t);
    bool kin = b->isKinematic;
    b->appliedKinematic_ = kin;
    rb->setMassProps(kin ? 0.0f : mass, kin ? btVector3(0, 0, 0) : ToBt(inertia));
    // Read after setMassProps, which itself sets or clears the static flag according to the mass.
    int flags = rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (kin) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb->setCollisionFlags(flags);
    rb->forceActivationState(kin ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    b->appliedGravity_ = b->useGravity;
    // Has to be settled before addRigidBody, which gives world gravity to dynamic bodies without
    // this flag.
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
    DropConstraint(j);
    // Listed even if no constraint can be made below, so that a body created later can bring the
    // joint back for another try.
    PushUnique(im.joints, j);
    RigidBody* a = nullptr;
    for (RigidBody* rb : j->node()->GetComponents<RigidBody>())
      if (rb->IsLive() && rb->body_) a = rb;
    // A destroyed connected body reads as expired, never as whatever now lives at its address.
    RigidBody* bb = j->connectedBody.get();
    if (!a || j->connectedBody.expired() || (bb && (!bb->IsLive() || !bb->body_)) || a == bb) continue;
    btRigidBody& ba = *a->body_;
    // Without a connected body the joint holds on to Bullet's fixed body, and frame B is then in
    // world space.
    btRigidBody& bbt = bb ? *bb->body_ : btTypedConstraint::getFixedBody();
    j->frameARot_ = j->FrameRotation();
    j->frameAPos_ = j->anchor - a->appliedCom_;
    Quat aRot = ToQuat(ba.getOrientation());
    // Frame B is derived from where frame A is now, so the joint starts without error and the
    // present pose is its rest pose. Unrotated, A at x = 1 with a frame at 2 meets the world at 3;
    // for B at x = 5 the frame is -2.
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
    // Comes after constraint_, bodyA_ and bodyB_ are set, because it reads all three.
    ApplyIterations(j);
    j->Update();
    j->reaim_ = false;
    w.addConstraint(j->constraint_, !j->enableCollision);
    ba.activate(true);
    if (bb) bbt.activate(true);
  }
  im.dirtyJoints.clear();
  im.graveyard.clear();
}

// A positive count on the joint wins; otherwise the largest count of its bodies is used. It can
// only raise the world's count: with 10 in the world, 20 is set as an override, while 8 gives -1,
// which leaves Bullet on the world's own.
void PhysicsWorld::ApplyIterations(Joint* j) {
  RigidBody* a = j->bodyA_;
  RigidBody* b = j->bodyB_;
  if (!j->constraint_ || !a) return;
  int n = j->solverIterations;
  if (n <= 0)
    n = std::max({a->solverIterations, a->solverVelocityIterations, b ? b->solverIterations : 0,
                  b ? b->solverVelocityIterations : 0});
  a->appliedIterations_ = std::max(a->solverIterations, a->solverVelocityIterations);
  if (b) b->appliedIterations_ = std::max(b->solverIterations, b->solverVelocityIterations);
  j->constraint_->setOverrideNumSolverIterations(n > solverIterations() ? n : -1);
}

// Takes a collider out of whichever home it has: its own object, a static group or a body's
// compound. The shape is kept and owner_ is left to the caller. A body's compound is merely marked
// here and points at the shape until Flush rebuilds it, so the shape must live that long.
void PhysicsWorld::Unplace(Collider* c) {
  auto& im = *impl_;
  if (c->object_) {
    im.world->removeCollisionObject(c->object_.get());
    c->object_.reset();
    EraseValue(im.riders, c);
  }
  if (StaticGroup* g = c->group_) {
    // The last child takes the freed index.
    const int i = c->childIndex_;
    g->shape.removeChildShapeByIndex(i);
    // members must mirror the order of the compound's children. Removing index 1 from A B C D
    // leaves A D C, and D is given index 1.
    g->members[static_cast<size_t>(i)] = g->members.back();
    g->members.pop_back();
    if (i < static_cast<int>(g->members.size())) g->members[static_cast<size_t>(i)]->childIndex_ = i;
    g->dirty = true;
    c->group_ = nullptr;
  } else if (RigidBody* old = c->owner_.get(); old && c->childIndex_ >= 0) {
    EraseValue(old->colliders_, c);
    PushUnique(im.dirtyShapes, old);
  }
  c->childIndex_ = -1;
}

// Groups solid static colliders by patch and material, as a Bullet object has a single friction
// and restitution. Floor keeps the patches even across zero: x = -1 falls in patch -1 and x = 70
// in patch 1. The group's object stays at the identity transform, so children are added at their
// world poses.
void PhysicsWorld::PlaceStatic(Collider* c) {
  auto& im = *impl_;
  // Patches of ground 64 m square: few objects for Bullet's loops, few children per contact pair.
  constexpr float kPatch = 64.0f;
  Node* n = c->node();
  const Vec3 at = n->Position() + n->Rotation() * c->offset_;
  Impl::GroupKey key{static_cast<int>(std::floor(at.x / kPatch)), static_cast<int>(std::floor(at.z / kPatch)),
                     c->material.friction, c->material.bounciness};
  auto& slot = im.groups[key];
  if (!slot) {
    slot = std::make_unique<StaticGroup>();
    btCollisionObject& o = slot->object;
    o.setCollisionShape(&slot->shape);
    o.setUserIndex(kObjStaticGroup);
    o.setUserPointer(slot.get());
    o.setFriction(key.friction);
    o.setRestitution(key.bounciness);
    o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    o.setActivationState(ISLAND_SLEEPING);
  }
  StaticGroup& g = *slot;
  c->group_ = &g;
  // Taken before the push, so it equals the index that addChildShape is about to give the child.
  c->childIndex_ = static_cast<int>(g.members.size());
  g.members.push_back(c);
  g.shape.addChildShape(ToBt(at, n->Rotation()), c->shape_.get());
  g.dirty = true;
}

// Brings the world in line with the groups changed since the last call. An empty group leaves the
// world but stays in the map, ready for the next collider with the same key.
void PhysicsWorld::RefreshGroups() {
  auto& im = *impl_;
  for (auto& [key, g] : im.groups) {
    if (!g->dirty) continue;
    g->dirty = false;
    if (g->members.empty()) {
      if (g->inWorld) im.world->removeCollisionObject(&g->object);
      g->inWorld = false;
      continue;
    }
    // Removing a child does not shrink the compound's bounds, so they are computed again.
    g->shape.recalculateLocalAabb();
    if (!g->inWorld) {
      im.world->addCollisionObject(&g->object);
      g->inWorld = true;
    } else {
      // Static objects are left out of the per-step bounds refresh.
      im.world->updateSingleAabb(&g->object);
    }
  }
}

// Switches a built body between kinematic and dynamic without rebuilding its compound, using the
// inertia stored by Flush. The body is removed and added again so that Bullet picks its collision
// filter anew, and mass is set before the add because Bullet works out the gravity force from it.
void PhysicsWorld::ApplyKinematic(RigidBody* b) {
  if (!b->body_) return;
  btRigidBody* rb = b->body_;
  auto& w = *impl_->world;
  bool kin = b->isKinematic;
  b->appliedKinematic_ = kin;
  inertStale_ = true;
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

}  // namespace zel
