/*
 * Passes velocities, forces and poses between callers and the Bullet body, falling back on the
 * node or on stored values while there is no body. Impulses and velocity changes alter Bullet's
 * velocity at once, while forces and torques add up in force_ and torque_ until
 * PhysicsWorld::PreStep applies and clears them. Move targets wait for PreStep in the same way.
 * Positions given and returned here are the node's origin, whereas Bullet's are the centre of
 * mass, appliedCom_ away.
 */
#include "platform/physics/RigidBody.h"

#include "platform/core/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/physics/PhysicsInternal.h"

namespace zel {

namespace {
// World-space inertia tensor applied to a vector: R diag(I) R^T v.
Vec3 ApplyInertia(const Quat& rot, const Vec3& diag, const Vec3& v) {
  Vec3 local = glm::inverse(rot) * v;
  return rot * (local * diag);
}
// An axis with zero inertia gets a zero inverse instead of a division by zero, so an impulse does
// not turn the body about it. With no rotation, diag (2, 0, 4) and v (4, 5, 8) give (2, 0, 2).
Vec3 ApplyInverseInertia(const Quat& rot, const Vec3& diag, const Vec3& v) {
  Vec3 local = glm::inverse(rot) * v;
  Vec3 inv(diag.x > 0 ? 1 / diag.x : 0, diag.y > 0 ? 1 / diag.y : 0, diag.z > 0 ? 1 / diag.z : 0);
  return rot * (local * inv);
}
}  // namespace

RigidBody::RigidBody() = default;

void RigidBody::CheckFields(FieldReader& r) const {
  // AddForce divides impulses by the mass, so zero must not pass.
  r.Positive("mass", mass);
  r.AtLeast("drag", drag, 0.0f);
  r.AtLeast("angularDrag", angularDrag, 0.0f);
  r.Positive("maxAngularVelocity", maxAngularVelocity);
  r.Within("solverIterations", solverIterations, 0, 255);
  r.Within("solverVelocityIterations", solverVelocityIterations, 0, 255);
}
RigidBody::~RigidBody() {
  // world_ is null when the body was never enabled.
  if (world_) world_->Remove(this);
}

void RigidBody::OnEnable() {
  world_ = &engine().GetSystem<PhysicsWorld>();
  world_->Add(this);
}

void RigidBody::OnDisable() {
  if (world_) world_->Remove(this);
}

// The body can still be missing afterwards, for example when the component is not live, so callers
// test body_ again.
#define ZEL_ENSURE_BODY() \
  if (!body_ && world_ && IsLive()) world_->SyncTransforms()

Vec3 RigidBody::velocity() const {
  return body_ ? ToVec(body_->getLinearVelocity()) : pendingVel_;
}
void RigidBody::SetVelocity(const Vec3& v) {
  ZEL_ENSURE_BODY();
  if (!body_) {
    pendingVel_ = v;
    return;
  }
  // A kinematic body's velocity comes from its motion, so a value set here is dropped.
  if (body_->isKinematicObject()) return;
  body_->setLinearVelocity(ToBt(v));
  body_->activate(true);
}
Vec3 RigidBody::angularVelocity() const {
  return body_ ? ToVec(body_->getAngularVelocity()) : pendingAng_;
}
void RigidBody::SetAngularVelocity(const Vec3& w) {
  ZEL_ENSURE_BODY();
  if (!body_) {
    pendingAng_ = w;
    return;
  }
  if (body_->isKinematicObject()) return;
  body_->setAngularVelocity(ToBt(w));
  body_->activate(true);
}

Vec3 RigidBody::GetPointVelocity(const Vec3& p) const {
  // Adds the turning part w x r: w (0, 2, 0) at r (1, 0, 0) adds (0, 0, -2).
  return velocity() + glm::cross(angularVelocity(), p - WorldCenterOfMass());
}

Vec3 RigidBody::WorldCenterOfMass() const {
  // PreStep does not move an inert body, so Bullet's pose may be out of date and the node's is
  // used.
  if (body_ && body_->getActivationState() == DISABLE_SIMULATION) return node()->TransformPoint(appliedCom_);
  if (body_) return ToVec(body_->getCenterOfMassPosition());
  return node()->TransformPoint(CenterOfMass());
}

void RigidBody::SetCenterOfMass(const Vec3& local) {
  automaticCenterOfMass = false;
  centerOfMass = local;
  if (body_ && local != appliedCom_ && world_) world_->MarkShapeDirty(this);
}

Vec3 RigidBody::CenterOfMass() const { return body_ ? appliedCom_ : centerOfMass; }
Vec3 RigidBody::InertiaTensor() const { return localInertia_; }

void RigidBody::SetKinematic(bool on) {
  isKinematic = on;
  ZEL_ENSURE_BODY();
  // Compared with the state last applied, since isKinematic is a public field and may have changed
  // before this call.
  if (body_ && world_ && on != appliedKinematic_) world_->ApplyKinematic(this);
}

// An inert body (a hidden ragdoll's) is not moved to its node each step: it is where its node is.
Vec3 RigidBody::position() const {
  if (!body_ || body_->getActivationState() == DISABLE_SIMULATION) return node()->Position();
  // Undoes the shift PreStep adds: with no rotation, a centre at (3, 5, 0) and appliedCom_ (0, 1,
  // 0) give (3, 4, 0).
  return ToVec(body_->getCenterOfMassPosition()) - rotation() * appliedCom_;
}
Quat RigidBody::rotation() const {
  if (!body_ || body_->getActivationState() == DISABLE_SIMULATION) return node()->Rotation();
  return ToQuat(body_->getOrientation());
}

void RigidBody::AddForce(const Vec3& f, ForceMode mode) {
  ZEL_ENSURE_BODY();
  if (!body_ || body_->isKinematicObject()) return;
  body_->activate(true);
  switch (mode) {
    case ForceMode::Force: force_ += f; hasForces_ = true; break;
    case ForceMode::Acceleration: force_ += f * mass; hasForces_ = true; break;
    case ForceMode::Impulse: body_->setLinearVelocity(body_->getLinearVelocity() + ToBt(f / mass)); break;
    case ForceMode::VelocityChange: body_->setLinearVelocity(body_->getLinearVelocity() + ToBt(f)); break;
  }
}

void RigidBody::AddRelativeForce(const Vec3& f, ForceMode mode) { AddForce(rotation() * f, mode); }

void RigidBody::AddTorque(const Vec3& t, ForceMode mode) {
  ZEL_ENSURE_BODY();
  if (!body_ || body_->isKinematicObject()) return;
  body_->activate(true);
  Quat rot = rotation();
  switch (mode) {
    case ForceMode::Force: torque_ += t; hasForces_ = true; break;
    // Multiplied by the inertia so that the solver's inverse inertia gives t back as the angular
    // acceleration.
    case ForceMode::Acceleration: torque_ += ApplyInertia(rot, localInertia_, t); hasForces_ = true; break;
    case ForceMode::Impulse:
      body_->setAngularVelocity(body_->getAngularVelocity() + ToBt(ApplyInverseInertia(rot, localInertia_, t)));
      break;
    case ForceMode::VelocityChange: body_->setAngularVelocity(body_->getAngularVelocity() + ToBt(t)); break;
  }
}

void RigidBody::AddRelativeTorque(const Vec3& t, ForceMode mode) { AddTorque(rotation() * t, mode); }

void RigidBody::AddForceAtPosition(const Vec3& f, const Vec3& p, ForceMode mode) {
  ZEL_ENSURE_BODY();
  if (!body_ || body_->isKinematicObject()) return;
  Vec3 r = p - WorldCenterOfMass();
  // The torque of a mass-independent push still depends on the mass: it is the push's force.
  Vec3 asForce = (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) ? f * mass : f;
  Vec3 torque = glm::cross(r, asForce);
  AddForce(f, mode);
  // The torque already contains the mass, so it goes in as a plain torque or impulse even when f
  // is mass-independent. Mass 2 and acceleration (0, 0, 3) at r (1, 0, 0) give asForce (0, 0, 6)
  // and torque (0, -6, 0).
  switch (mode) {
    case ForceMode::Force:
    case ForceMode::Acceleration: AddTorque(torque, ForceMode::Force); break;
    case ForceMode::Impulse:
    case ForceMode::VelocityChange: AddTorque(torque, ForceMode::Impulse); break;
  }
}

// A later call before the step replaces the target. PreStep drops it only when dt is above zero.
void RigidBody::MovePosition(const Vec3& p) {
  movePos_ = p;
  hasMovePos_ = true;
}
void RigidBody::MoveRotation(const Quat& q) {
  moveRot_ = glm::normalize(q);
  hasMoveRot_ = true;
}

// Also true for an inert body, because Bullet counts DISABLE_SIMULATION as not active.
bool RigidBody::IsSleeping() const { return body_ && !body_->isActive(); }
void RigidBody::Sleep() {
  if (!body_ || body_->isKinematicObject()) return;
  body_->setLinearVelocity(btVector3(0, 0, 0));
  body_->setAngularVelocity(btVector3(0, 0, 0));
  body_->setActivationState(ISLAND_SLEEPING);
}
void RigidBody::WakeUp() {
  if (body_) body_->activate(true);
}

}  // namespace zel
