#include "Scripts/Zelvarra/Player/ZelRagdoll.h"

#include <cmath>

#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "Scripts/Zelvarra/Player/ZelPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace Zelvarra {

using zel::kUp;
using zel::Quat;
using zel::Vec3;

namespace {
// Ground push while tumbling faster than this, m/s.
constexpr float kTumbleSpeed = 2.0f;
constexpr float kGroundRay = 1.5f;
constexpr float kRollChange = 50.0f;  // rad/s, immediate
constexpr float kSpinTorque = 250.0f;  // N·m about up
constexpr float kLift = 100.0f;       // N up
constexpr float kAirDamping = 0.995f;
}  // namespace

const std::array<std::string, ZelRagdoll::kBoneCount>& ZelRagdoll::BoneNames() {
  static const std::array<std::string, kBoneCount> names{
      "Hips",          "LeftUpperLeg",  "LeftLowerLeg", "LeftFoot",      "RightUpperLeg",
      "RightLowerLeg", "RightFoot",     "Spine",        "Chest",         "Neck",
      "Head",          "LeftShoulder",  "LeftUpperArm", "LeftLowerArm",  "LeftHand",
      "RightShoulder", "RightUpperArm", "RightLowerArm", "RightHand"};
  return names;
}

ZelRagdoll::ZelRagdoll() : bonenames(BoneNames()) {}

void ZelRagdoll::Link() {
  zel::Node* parent = node()->parent();
  ZelPlayer* p = parent ? parent->GetComponent<ZelPlayer>() : nullptr;
  if (!p) return;
  player = p;
  p->_ragdoll = this;
}

void ZelRagdoll::OnCreate() {
  // The rider reaches its ragdoll before either has started (a crash may come first).
  Link();
  auto& world = engine().GetSystem<zel::PhysicsWorld>();
  world.SetLayerCollision(kRagdollLayer, ZelController::kBikeLayer, false);
  world.SetLayerCollision(kRagdollLayer, kRagdollLayer, false);
}

void ZelRagdoll::OnStart() {
  if (!player) Link();
  t = !rbs.empty() && rbs[0] ? rbs[0]->node() : nullptr;
  if (!t || t->name != "Hips") zel::Log::Warning("Osso do quadril do ragdoll esta errado");
  colliders_.clear();
  for (zel::RigidBody* rb : rbs)
    if (rb)
      for (zel::Collider* c : rb->node()->GetComponents<zel::Collider>()) colliders_.push_back(c);
  // A crash may already have brought the ragdoll out before its first frame.
  if (out_) return;
  ShowVisuals(false);
  SetColliders(false);
}

void ZelRagdoll::OnUpdate() {
  // Cut loose, the ragdoll is no longer in its rider's subtree: it goes once the rider has (at
  // its next frame; destroying it at once could pull a root out from under a scene unload).
  if (player.expired()) engine().Destroy(node());
}

void ZelRagdoll::OnDestroy() {
  if (ZelPlayer* p = player.get(); p && p->_ragdoll == this) p->_ragdoll = nullptr;
  player = nullptr;
}

void ZelRagdoll::ShowVisuals(bool on) {
  for (zel::Node* n : visualts)
    if (n) n->SetActive(on);
}

void ZelRagdoll::SetColliders(bool on) {
  // A hidden ragdoll rides inside its rider in the rest pose: out of the world it cannot stand
  // in for the ground under the bike's wheel probes or the rider's hand.
  for (zel::Collider* c : colliders_)
    if (c) c->SetEnabled(on);
}

// ---------------------------------------------------------------- hand-over

void ZelRagdoll::EnableRagdoll() {
  if (node()->parent()) {
    node()->SetParent(nullptr, true);
  } else if (player) {
    // Already loose from an earlier crash: bring the root back to the rider so the visible
    // mesh (built in the root's space) sits where the bones are.
    node()->SetPositionAndRotation(player->node()->Position(), player->node()->Rotation());
  }
  out_ = true;
  CopyPose();
  ShowVisuals(true);
  SetColliders(true);
  if (enabling_) StopRoutine(enableRoutine_);
  enabling_ = true;
  enableRoutine_ = StartRoutine(PhysicsEnable());
}

zel::Routine ZelRagdoll::PhysicsEnable() {
  co_await zel::NextFrame();
  enabling_ = false;
  for (zel::RigidBody* rb : rbs)
    if (rb) rb->SetKinematic(false);
  Vec3 v = linVel, w = angVel;
  ZelController* moto = player ? player->moto : nullptr;
  if (moto && moto->localplayer && moto->rb) {
    v = moto->rb->velocity();
    w = moto->rb->angularVelocity();
  }
  CopyVelocity(v, w);
}

void ZelRagdoll::DisableRagdoll() {
  // A reset within the frame of the crash must not wake the bodies afterwards.
  if (enabling_) StopRoutine(enableRoutine_);
  enabling_ = false;
  out_ = false;
  ShowVisuals(false);
  SetColliders(false);
  for (zel::RigidBody* rb : rbs)
    if (rb) rb->SetKinematic(true);
  CopyPose();
  ResetVelocity();
}

void ZelRagdoll::CopyPose() {
  for (const BoneMatch& b : bones)
    if (b.origin && b.target) b.target->SetPositionAndRotation(b.origin->Position(), b.origin->Rotation());
}

void ZelRagdoll::CopyVelocity(const Vec3& velocity, const Vec3& angularVelocity) {
  for (zel::RigidBody* rb : rbs) {
    if (!rb) continue;
    rb->SetVelocity(velocity);
    rb->SetAngularVelocity(angularVelocity);
  }
}

void ZelRagdoll::ResetVelocity() {
  for (zel::RigidBody* rb : rbs) {
    if (!rb) continue;
    if (!rb->IsKinematic()) {
      rb->SetVelocity(Vec3(0.0f));
      rb->SetAngularVelocity(Vec3(0.0f));
    }
    rb->SetKinematic(true);
  }
  CopyPose();
}

// ---------------------------------------------------------------- physics step

void ZelRagdoll::OnFixedUpdate() {
  ZelController* moto = player ? player->moto : nullptr;
  if (moto && !moto->localplayer && !moto->crashed) {
    const zel::Node* chassis = moto->tchassis ? moto->tchassis : moto->node();
    TrackChassis(chassis->Position(), chassis->Rotation(), time().fixedDeltaTime);
  }
  GroundStep();
}

void ZelRagdoll::TrackChassis(const Vec3& pos, const Quat& rot, float dt) {
  if (!tracking_) {
    // No earlier pose to compare with: the first step counts as standing still.
    lastpos = pos;
    lastrot = rot;
    tracking_ = true;
  }
  if (dt <= 0) return;
  linVel = (pos - lastpos) / dt;
  lastpos = pos;
  Quat delta = rot * glm::inverse(lastrot);
  lastrot = rot;
  if (delta.w < 0) delta = -delta;  // the short way round
  const float s = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
  if (s < 1e-7f) {
    angVel = Vec3(0.0f);
    return;
  }
  const float angle = 2.0f * std::atan2(s, delta.w);  // radians
  angVel = Vec3(delta.x, delta.y, delta.z) / s * (angle / dt);
}

void ZelRagdoll::GroundStep() {
  if (rbs.empty() || !rbs[0] || !t) return;
  zel::RigidBody* hips = rbs[0];
  // A kinematic body feels no push: the hidden ragdoll is left alone.
  if (hips->IsKinematic()) return;
  auto& world = engine().GetSystem<zel::PhysicsWorld>();
  zel::RaycastHit hit;
  const bool ground = world.Raycast(t->Position(), -kUp, hit, kGroundRay, levelmask);
  const Vec3 v = hips->velocity();
  if (ground) {
    if (glm::length(v) <= kTumbleSpeed) return;
    const Vec3 d = zel::Normalise(zel::Project(zel::Normalise(v), kUp));
    const Vec3 k = zel::Normalise(glm::cross(d, kUp));
    hips->AddTorque(-kRollChange * k, zel::ForceMode::VelocityChange);
    hips->AddTorque(kUp * kSpinTorque, zel::ForceMode::Force);
    hips->AddForce(kUp * kLift, zel::ForceMode::Force);
  } else {
    hips->SetVelocity(Vec3(v.x * kAirDamping, v.y, v.z * kAirDamping));
  }
}

}  // namespace Zelvarra
