// The rider's stored poses, the pose blend and the body-mass spring.
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "Scripts/Zelvarra/Player/ZelPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/ForceMode.h"
#include "platform/physics/RigidBody.h"

namespace Zelvarra {

using zel::Quat;
using zel::Vec3;

namespace {
// Blends the four components and normalises. q and -q are the same rotation, so b is negated when
// the dot product is negative; this takes the shorter way round. With a = (1,0,0,0) and b =
// (-1,0,0,0) the dot is -1, b flips to equal a, and nothing turns. A length near zero gives the
// identity instead of a division by zero.
Quat Nlerp(const Quat& a, const Quat& b, float k) {
  const Quat bb = glm::dot(a, b) < 0.0f ? -b : b;
  const Quat r(a.w + (bb.w - a.w) * k, a.x + (bb.x - a.x) * k, a.y + (bb.y - a.y) * k, a.z + (bb.z - a.z) * k);
  const float len = glm::length(r);
  return len > 1e-6f ? r / len : Quat(1, 0, 0, 0);
}

// Must pass before an array of rd is indexed. The null test comes first because Validate is called
// through rd.
bool ValidIndex(const RigData* rd, int i) {
  return rd && i >= 0 && i < kAnimStateCount && rd->Validate();
}
}  // namespace

// Applies a stored pose at once, to the fields and to those nodes that are set. When the pose is
// unavailable it logs a warning and leaves everything as it was.
void ZelPlayer::LoadSavedPose(AnimState animstate) {
  const int i = static_cast<int>(animstate);
  if (!ValidIndex(rd, i)) {
    zel::Log::Warning("Pose salva indisponivel para o estado " + std::to_string(i) + " em " + node()->Path());
    return;
  }
  const auto k = static_cast<size_t>(i);
  hippos = rd->hips[k];
  if (hips) {
    hips->SetLocalPosition(rd->hips[k]);
    hips->SetLocalRotation(rd->hipsRot[k]);
  }
  lfootpos = rd->lfoot[k];
  lfootrot = rd->lfootRot[k];
  lfoothintpos = rd->lfoothint[k];
  rfootpos = rd->rfoot[k];
  rfootrot = rd->rfootRot[k];
  rfoothintpos = rd->rfoothint[k];
  if (lfoottarget) {
    lfoottarget->SetLocalPosition(lfootpos);
    lfoottarget->SetLocalRotation(lfootrot);
  }
  if (lfoothint) lfoothint->SetLocalPosition(lfoothintpos);
  if (rfoottarget) {
    rfoottarget->SetLocalPosition(rfootpos);
    rfoottarget->SetLocalRotation(rfootrot);
  }
  if (rfoothint) rfoothint->SetLocalPosition(rfoothintpos);
  lhandpos = rd->lhand[k];
  lhandrot = rd->lhandRot[k];
  lhandhintpos = rd->lhandhint[k];
  rhandpos = rd->rhand[k];
  rhandrot = rd->rhandRot[k];
  rhandhintpos = rd->rhandhint[k];
  if (handgripL) {
    handgripL->SetLocalPosition(lhandpos);
    handgripL->SetLocalRotation(lhandrot);
    // The hand target takes the grip's world pose, so the grip has to be moved first; otherwise
    // the target would get the previous pose.
    if (lhandtarget) lhandtarget->SetPositionAndRotation(handgripL->Position(), handgripL->Rotation());
  }
  if (lhandhint) lhandhint->SetLocalPosition(lhandhintpos);
  if (handgripR) {
    handgripR->SetLocalPosition(rhandpos);
    handgripR->SetLocalRotation(rhandrot);
    if (rhandtarget) rhandtarget->SetPositionAndRotation(handgripR->Position(), handgripR->Rotation());
  }
  if (rhandhint) rhandhint->SetLocalPosition(rhandhintpos);
}

// Stops no earlier blend itself; runningBlends counts those in progress.
void ZelPlayer::SetPose(float t) { StartRoutine(PoseBlend(t)); }

// Moves the pose fields, not the nodes, towards the stored pose. Each frame starts from the value
// already reached, so the approach is faster than linear: with d = 0.2 and frames of 0.05 s, k
// runs 0.25, 0.5, 0.75, 1 and the remaining distance falls to 75 %, 37.5 %, about 9 % and 0.
zel::Routine ZelPlayer::PoseBlend(float d) {
  // Taken once, so a change of state during the blend does not redirect it.
  const AnimState c = state;
  const int i = static_cast<int>(c);
  if (!ValidIndex(rd, i)) co_return;
  const auto s = static_cast<size_t>(i);
  // Counted after the check, so the early return leaves the count balanced.
  ++runningBlends;
  float elapsed = 0;
  // The extra 0.05 s makes the body run at least once for d = 0. The last pass ends at or past d +
  // 0.05, so k is 1 by then.
  while (elapsed < d + 0.05f) {
    elapsed += time().deltaTime;
    // A zero duration lands at once (and a frame time of 0 must not make 0 / 0).
    const float k = d > 0.0f ? zel::Clamp01(elapsed / d) : 1.0f;
    hippos = zel::Lerp(hippos, rd->hips[s], k);
    lhandpos = zel::Lerp(lhandpos, rd->lhand[s], k);
    lhandhintpos = zel::Lerp(lhandhintpos, rd->lhandhint[s], k);
    rhandpos = zel::Lerp(rhandpos, rd->rhand[s], k);
    rhandhintpos = zel::Lerp(rhandhintpos, rd->rhandhint[s], k);
    lfootpos = zel::Lerp(lfootpos, rd->lfoot[s], k);
    lfoothintpos = zel::Lerp(lfoothintpos, rd->lfoothint[s], k);
    rfootpos = zel::Lerp(rfootpos, rd->rfoot[s], k);
    rfoothintpos = zel::Lerp(rfoothintpos, rd->rfoothint[s], k);
    hiprot = Nlerp(hiprot, rd->hipsRot[s], k);
    lhandrot = Nlerp(lhandrot, rd->lhandRot[s], k);
    rhandrot = Nlerp(rhandrot, rd->rhandRot[s], k);
    lfootrot = Nlerp(lfootrot, rd->lfootRot[s], k);
    rfootrot = Nlerp(rfootrot, rd->rfootRot[s], k);
    co_await zel::NextFrame();
  }
  --runningBlends;
}

// ---------------------------------------------------------------- body mass

void ZelPlayer::CreatePM() {
  // A second call must not build a second pair of bodies.
  if (pmPivot) return;
  // Under the rider so it goes with the bike; the bodies keep their own world poses.
  zel::Node* pivotNode = engine().CreateNode("PM_PIVOT", node());
  const Vec3 at = node()->Position() + 1.2f * node()->Up();
  pivotNode->SetPositionAndRotation(at, node()->Rotation());
  pmPivot = pivotNode->AddComponent<zel::RigidBody>();
  // The pivot is placed by ProcessPlayerMass rather than pushed by forces; the joint makes pm
  // follow it.
  pmPivot->SetKinematic(true);
  pmPivot->useGravity = false;
  pm = engine().CreateNode("PM", pivotNode);
  pm->SetPositionAndRotation(at, node()->Rotation());
  pmRB = pm->AddComponent<zel::RigidBody>();
  pmRB->mass = 1.0f;
  auto* joint = pm->AddComponent<zel::ConfigurableJoint>();
  joint->connectedBody = pmPivot;
  // With all three rotations locked, pm can shift against the pivot but not turn against it.
  joint->angularXMotion = zel::JointMotion::Locked;
  joint->angularYMotion = zel::JointMotion::Locked;
  joint->angularZMotion = zel::JointMotion::Locked;
  joint->xDrive = {250.0f, 20.0f};
  joint->yDrive = {250.0f, 20.0f};
  joint->zDrive = {120.0f, 25.0f};
}

// Kinematic bodies ignore forces, so neither the joint nor the wheelie push moves pm until
// DisablePM.
void ZelPlayer::EnablePM() {
  if (pmPivot) pmPivot->SetKinematic(true);
  if (pmRB) pmRB->SetKinematic(true);
}

void ZelPlayer::DisablePM() {
  if (pmPivot) pmPivot->SetKinematic(false);
  if (pmRB) pmRB->SetKinematic(false);
}

void ZelPlayer::ProcessPlayerMass() {
  if (pmPivot) {
    // The same 1.2 along the up axis as in CreatePM; change both together.
    pmPivot->MovePosition(t->Position() + 1.2f * t->Up());
    pmPivot->MoveRotation(t->Rotation());
  }
  // Sway of the hips from the bike's rotation: two chassis points one above the other move
  // apart only when the bike turns.
  if (moto && moto->rb && moto->tchassis) {
    // Speed common to both points cancels in the difference. On an unscaled chassis they are 0.2 m
    // apart, so rolling at 5 rad/s gives 1 m/s, and 0.2 after the factor. Turning about the
    // chassis's own up axis adds nothing, as both points lie on that axis.
    const Vec3 lower = moto->tchassis->TransformPoint(Vec3(0, 1, 0));
    const Vec3 upper = moto->tchassis->TransformPoint(Vec3(0, 1.2f, 0));
    const Vec3 w = (moto->rb->GetPointVelocity(lower) - moto->rb->GetPointVelocity(upper)) * 0.2f;
    hipGF = HipOffsetFrom(t->InverseTransformDirection(w));
  }
  // Pushes the body back under throttle in a wheelie, below a stuntAngle of 30. As pm has mass 1,
  // a unit fwd gives 4 m/s² before the joint pulls back.
  if (pmRB && stuntAngle < 30.0f && moto && moto->in_wheelie && moto->in_acceleration > 0.0f)
    pmRB->AddForce(-4.0f * fwd, zel::ForceMode::Force);
}

}  // namespace Zelvarra
