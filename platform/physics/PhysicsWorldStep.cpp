// PhysicsWorld: stepping.
#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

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

// Bullet caps the rotation integrated in one step at a quarter turn.
constexpr float kBulletMaxStepAngle = 0.25f * 3.14159265f;

// The island a joint is solved in: its first body's, or its second's when the first is static or
// kinematic (Bullet's own rule).
int IslandOf(const btTypedConstraint* c) {
  const int a = c->getRigidBodyA().getIslandTag();
  return a >= 0 ? a : c->getRigidBodyB().getIslandTag();
}

}  // namespace

// Bullet's island callback, step for step, but each island's joints are found by a binary search
// of the sorted list instead of a walk through all of it: with 65 bikes the hidden ragdolls' joints
// (island -1, sorted first) were walked once per island. The list, its sort and every call into
// the solver are as Bullet makes them, so the solve is the same to the bit.
struct ZelDynamicsWorld::IslandSolver : btSimulationIslandManager::IslandCallback {
  btContactSolverInfo* info = nullptr;
  btConstraintSolver* solver = nullptr;
  btTypedConstraint** sorted = nullptr;
  int count = 0;
  btIDebugDraw* debugDrawer = nullptr;
  btDispatcher* dispatcher = nullptr;
  btAlignedObjectArray<btCollisionObject*> bodies;
  btAlignedObjectArray<btPersistentManifold*> manifolds;
  btAlignedObjectArray<btTypedConstraint*> constraints;

  void processIsland(btCollisionObject** islandBodies, int numBodies, btPersistentManifold** islandManifolds,
                     int numManifolds, int islandId) override {
    if (islandId < 0) {
      // Islands not split: everything in one group.
      solver->solveGroup(islandBodies, numBodies, islandManifolds, numManifolds, sorted, count, *info, debugDrawer,
                         dispatcher);
      return;
    }
    btTypedConstraint** end = sorted + count;
    btTypedConstraint** first =
        std::lower_bound(sorted, end, islandId, [](const btTypedConstraint* c, int id) { return IslandOf(c) < id; });
    btTypedConstraint** last =
        std::upper_bound(first, end, islandId, [](int id, const btTypedConstraint* c) { return id < IslandOf(c); });
    btTypedConstraint** start = first != last ? first : nullptr;
    const int n = static_cast<int>(last - first);
    if (info->m_minimumSolverBatchSize <= 1) {
      solver->solveGroup(islandBodies, numBodies, islandManifolds, numManifolds, start, n, *info, debugDrawer,
                         dispatcher);
      return;
    }
    for (int i = 0; i < numBodies; ++i) bodies.push_back(islandBodies[i]);
    for (int i = 0; i < numManifolds; ++i) manifolds.push_back(islandManifolds[i]);
    for (int i = 0; i < n; ++i) constraints.push_back(start[i]);
    if (constraints.size() + manifolds.size() > info->m_minimumSolverBatchSize) Flush();
  }

  void Flush() {
    solver->solveGroup(bodies.size() ? &bodies[0] : nullptr, bodies.size(), manifolds.size() ? &manifolds[0] : nullptr,
                       manifolds.size(), constraints.size() ? &constraints[0] : nullptr, constraints.size(), *info,
                       debugDrawer, dispatcher);
    bodies.resize(0);
    manifolds.resize(0);
    constraints.resize(0);
  }
};

ZelDynamicsWorld::ZelDynamicsWorld(PhysicsWorld::Impl& impl)
    : btDiscreteDynamicsWorld(&impl.dispatcher, &impl.broadphase, &impl.solver, &impl.config),
      impl_(impl),
      islands_(std::make_unique<IslandSolver>()) {}

ZelDynamicsWorld::~ZelDynamicsWorld() = default;

void ZelDynamicsWorld::solveConstraints(btContactSolverInfo& solverInfo) {
  m_sortedConstraints.resize(m_constraints.size());
  for (int i = 0; i < m_constraints.size(); ++i) m_sortedConstraints[i] = m_constraints[i];
  m_sortedConstraints.quickSort(
      [](const btTypedConstraint* a, const btTypedConstraint* b) { return IslandOf(a) < IslandOf(b); });
  IslandSolver& s = *islands_;
  s.info = &solverInfo;
  s.solver = m_constraintSolver;
  s.sorted = m_sortedConstraints.size() ? &m_sortedConstraints[0] : nullptr;
  s.count = m_sortedConstraints.size();
  s.debugDrawer = getDebugDrawer();
  s.dispatcher = getDispatcher();
  s.bodies.resize(0);
  s.manifolds.resize(0);
  s.constraints.resize(0);
  m_constraintSolver->prepareSolve(getCollisionWorld()->getNumCollisionObjects(),
                                   getCollisionWorld()->getDispatcher()->getNumManifolds());
  m_islandManager->buildAndProcessIslands(getCollisionWorld()->getDispatcher(), getCollisionWorld(), &s);
  s.Flush();
  m_constraintSolver->allSolved(solverInfo, m_debugDrawer);
}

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

void ZelDynamicsWorld::saveKinematicState(btScalar dt) {
  // As Bullet's, over the moving bodies only and without the inert ones.
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* b = m_nonStaticRigidBodies[i];
    const int state = b->getActivationState();
    if (state != ISLAND_SLEEPING && state != DISABLE_SIMULATION && b->isKinematicObject()) b->saveKinematicState(dt);
  }
}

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
    // A new iteration count goes to the built joints as it is: nothing is rebuilt or re-anchored,
    // so a body may change it every step (a remote bike far from the viewer rides lighter).
    if (std::max(b->solverIterations, b->solverVelocityIterations) != b->appliedIterations_) {
      for (Joint* j : b->joints_) ApplyIterations(j);
      b->appliedIterations_ = std::max(b->solverIterations, b->solverVelocityIterations);
    }
  }
  if (pending_) Flush();

  // A kinematic body without colliders whose joints hold only other kinematic bodies (a hidden
  // ragdoll) touches nothing: Bullet leaves it out of its bounds, kinematic-velocity and island
  // work until it gets colliders or a joint to a moving body. Its pose is still kept up to date.
  // Looked at again only after something that can change it (a flush, a kinematic switch, a
  // removal): walking every ragdoll's joints each step cost more than the rest of this step.
  if (inertStale_) {
    inertStale_ = false;
    for (RigidBody* b : im.bodies) {
      btRigidBody* rb = b->body_;
      if (!rb) continue;
      bool inert = b->appliedKinematic_ && b->colliders_.empty();
      for (size_t i = 0; inert && i < b->joints_.size(); ++i) {
        const Joint* j = b->joints_[i];
        const RigidBody* other = j->bodyA_ == b ? j->bodyB_ : j->bodyA_;
        if (j->constraint_ && other && !other->appliedKinematic_) inert = false;
      }
      const bool asleep = rb->getActivationState() == DISABLE_SIMULATION;
      if (inert != asleep) rb->forceActivationState(inert ? DISABLE_SIMULATION : DISABLE_DEACTIVATION);
    }
  }

  for (RigidBody* b : im.bodies) {
    btRigidBody* rb = b->body_;
    // An inert body is left where it was; its node version stays behind, so the step it wakes
    // in places it at its node.
    if (!rb || rb->getActivationState() == DISABLE_SIMULATION) continue;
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
  for (Collider* c : im.riders) {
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
    if (!rb || rb->getActivationState() == DISABLE_SIMULATION) continue;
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
  for (RigidBody* b : im.bodies)
    if (b->body_ && b->body_->getActivationState() != DISABLE_SIMULATION) b->nodeVersion_ = b->node()->TransformVersion();
  for (Collider* c : im.riders) {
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

}  // namespace zel
