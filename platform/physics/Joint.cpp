/*
 * Builds the Bullet constraints behind the joints and feeds them their settings. FrameRotation
 * turns the authored axis into a joint frame, Create makes the constraint from one frame in each
 * body, and Update copies limits, motors and drives into it, doing nothing while the joint is
 * unbuilt. Rebuild queues a new constraint, while SetAxis only raises a flag. Authored angles are
 * in degrees and become radians on the way into Bullet.
 */
#include "platform/physics/Joint.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/RigidBody.h"

namespace zel {

namespace {
// Rotation whose columns are x, y (orthogonalised against x) and x cross y.
Quat Basis(Vec3 x, Vec3 y) {
  x = glm::length(x) > 1e-6f ? glm::normalize(x) : Vec3(1, 0, 0);
  y = y - x * glm::dot(x, y);
  // A secondary axis parallel to x leaves nothing after the projection, so another is picked. With
  // x = (0, 1, 0) and y = (0, 1, 0) the remainder is zero and |x.y| is not below 0.9, so y becomes
  // (1, 0, 0) and z is (0, 0, -1).
  if (glm::length(y) < 1e-4f) {
    y = std::fabs(x.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    y = y - x * glm::dot(x, y);
  }
  y = glm::normalize(y);
  Vec3 z = glm::cross(x, y);
  return glm::quat_cast(glm::mat3(x, y, z));
}
btTransform Frame(const Quat& r, const Vec3& p) { return ToBt(p, r); }
float Rad(float deg) { return deg * kDeg2Rad; }
}  // namespace

Joint::Joint() = default;
Joint::~Joint() {
  if (world_) world_->Remove(this);
}

void Joint::OnEnable() {
  world_ = &engine().GetSystem<PhysicsWorld>();
  world_->Add(this);
}
void Joint::OnDisable() {
  if (world_) world_->Remove(this);
}

void Joint::SetAxis(const Vec3& localAxis) {
  axis = localAxis;
  reaim_ = true;
}

// inWorld_ is tested too because world_ stays set after OnDisable, and a disabled joint must not
// be queued.
void Joint::Rebuild() {
  if (world_ && inWorld_) world_->MarkDirty(this);
}

Quat Joint::FrameRotation() const { return Basis(axis, SecondaryAxis()); }

// Hinge: Bullet turns about the frame's z axis.
Quat HingeJoint::FrameRotation() const {
  Quat b = Basis(axis, SecondaryAxis());
  // Columns (y, axis x y... ) chosen so that z == axis: (secondary, axis x secondary... ) is
  // built as x' = secondary, y' = z_old, z' = axis.
  Vec3 x = b * Vec3(1, 0, 0), y = b * Vec3(0, 1, 0), z = b * Vec3(0, 0, 1);
  // The cyclic order keeps the frame right-handed (y cross z = x), which quat_cast needs to give a
  // true rotation.
  return glm::quat_cast(glm::mat3(y, z, x));
}

btTypedConstraint* HingeJoint::Create(btRigidBody& a, btRigidBody& b, const Quat& ra, const Vec3& pa,
                                      const Quat& rb, const Vec3& pb) {
  auto* h = new btHingeConstraint(a, b, Frame(ra, pa), Frame(rb, pb), false);
  return h;
}

// A lower limit above the upper one, as in setLimit(1, -1), is how Bullet marks a free hinge. The
// motor takes an impulse per step rather than a torque, so 100 N·m at a 0.02 s step is passed as 2
// N·m·s.
void HingeJoint::Update() {
  auto* h = static_cast<btHingeConstraint*>(bullet());
  if (!h) return;
  if (useLimits)
    h->setLimit(Rad(limits.min), Rad(limits.max));
  else
    h->setLimit(1.0f, -1.0f);
  // Bullet's motor turns A relative to B, as ours does.
  h->enableAngularMotor(useMotor, Rad(motor.targetVelocity), motor.force * engine().time.fixedDeltaTime);
}

float HingeJoint::angle() const {
  auto* h = static_cast<btHingeConstraint*>(bullet());
  return h ? const_cast<btHingeConstraint*>(h)->getHingeAngle() * kRad2Deg : 0.0f;
}

namespace {
// Axes 0 to 2 are translations in metres, 3 to 5 rotations in radians. Equal limits lock an axis
// and low above high frees it.
void SetAxisMotion(btGeneric6DofSpring2Constraint& c, int i, JointMotion m, float lo, float hi) {
  switch (m) {
    case JointMotion::Locked: c.setLimit(i, 0, 0); break;
    case JointMotion::Limited: c.setLimit(i, lo, hi); break;
    case JointMotion::Free: c.setLimit(i, 1, -1); break;
  }
}
}  // namespace

btTypedConstraint* ConfigurableJoint::Create(btRigidBody& a, btRigidBody& b, const Quat& ra, const Vec3& pa,
                                             const Quat& rb, const Vec3& pb) {
  return new btGeneric6DofSpring2Constraint(a, b, Frame(ra, pa), Frame(rb, pb), RO_XYZ);
}

void ConfigurableJoint::Update() {
  auto* c = static_cast<btGeneric6DofSpring2Constraint*>(bullet());
  if (!c) return;
  SetAxisMotion(*c, 0, xMotion, -linearLimit, linearLimit);
  SetAxisMotion(*c, 1, yMotion, -linearLimit, linearLimit);
  SetAxisMotion(*c, 2, zMotion, -linearLimit, linearLimit);
  SetAxisMotion(*c, 3, angularXMotion, Rad(angularXLimit.min), Rad(angularXLimit.max));
  SetAxisMotion(*c, 4, angularYMotion, Rad(angularYLimit.min), Rad(angularYLimit.max));
  SetAxisMotion(*c, 5, angularZMotion, Rad(angularZLimit.min), Rad(angularZLimit.max));
  const JointDrive* drives[3] = {&xDrive, &yDrive, &zDrive};
  bool capped = false;
  for (int i = 0; i < 3; ++i) {
    const JointDrive& d = *drives[i];
    bool on = d.spring > 0 || d.damper > 0;
    // A drive with a force cap is applied by hand below; Bullet's springs have no cap.
    bool bullet = on && d.maximumForce >= std::numeric_limits<float>::max();
    capped |= on && !bullet;
    // Called for idle and capped drives too, so a spring enabled in an earlier step is switched
    // off.
    c->enableSpring(i, bullet);
    if (!bullet) continue;
    c->setStiffness(i, d.spring);
    c->setDamping(i, d.damper);
    // Bullet measures B's anchor from A's; the target is A's anchor from B's.
    c->setEquilibriumPoint(i, -targetPosition[i]);
  }
  if (!capped) return;
  btRigidBody& a = c->getRigidBodyA();
  btRigidBody& b = c->getRigidBodyB();
  btTransform fa = a.getCenterOfMassTransform() * c->getFrameOffsetA();
  btTransform fb = b.getCenterOfMassTransform() * c->getFrameOffsetB();
  btMatrix3x3 basis = fb.getBasis();
  btVector3 pa = fa.getOrigin(), pb = fb.getOrigin();
  btVector3 ra = pa - a.getCenterOfMassPosition(), rb = pb - b.getCenterOfMassPosition();
  // The transpose is the inverse of a rotation, so this is A's anchor seen from B's along B's
  // joint axes, the same sense as targetPosition.
  btVector3 x = basis.transpose() * (pa - pb);
  btVector3 v = basis.transpose() * (a.getVelocityInLocalPoint(ra) - b.getVelocityInLocalPoint(rb));
  btVector3 f(0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    const JointDrive& d = *drives[i];
    if (!(d.spring > 0 || d.damper > 0) || d.maximumForce >= std::numeric_limits<float>::max()) continue;
    // With spring 1000, damper 50, target 0, x = 0.1 and v = 0.2 the force is -100 - 10 = -110 N,
    // and a cap of 80 makes it -80.
    float fi = d.spring * (targetPosition[i] - x[i]) - d.damper * v[i];
    f[i] = std::clamp(fi, -d.maximumForce, d.maximumForce);
  }
  btVector3 fw = basis * f;
  a.applyForce(fw, ra);
  b.applyForce(-fw, rb);
  // Bullet does not integrate a sleeping body, so A is kept awake while a capped drive acts.
  a.activate(true);
}

btTypedConstraint* CharacterJoint::Create(btRigidBody& a, btRigidBody& b, const Quat& ra, const Vec3& pa,
                                          const Quat& rb, const Vec3& pb) {
  auto* c = new btGeneric6DofSpring2Constraint(a, b, Frame(ra, pa), Frame(rb, pb), RO_XYZ);
  for (int i = 0; i < 3; ++i) c->setLimit(i, 0, 0);
  c->setLimit(3, Rad(lowTwistLimit), Rad(highTwistLimit));
  c->setLimit(4, -Rad(swing1Limit), Rad(swing1Limit));
  c->setLimit(5, -Rad(swing2Limit), Rad(swing2Limit));
  return c;
}

}  // namespace zel
