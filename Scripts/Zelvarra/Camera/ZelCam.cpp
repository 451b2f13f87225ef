/*
 * Places the camera each late update, either at the rider's head or on a smoothed chase position
 * behind the bike. InitCam must supply the bike first, and it also subscribes to the camera
 * manager, whose event selects the view. In a crash both views move to the rider's ragdoll where
 * one is available. The chase view keeps its heading, orbit, wheelie lift and sway between frames,
 * easing each toward a target, then adds speed-dependent shake on top.
 */
#include "Scripts/Zelvarra/Camera/ZelCam.h"

#include "Scripts/Cameras/CameraManager.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "Scripts/Zelvarra/Player/ZelPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Random.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiSystem.h"

#if __has_include("Scripts/Zelvarra/Player/ZelRagdoll.h")
#include "Scripts/Zelvarra/Player/ZelRagdoll.h"
#define ZEL_CAM_HAS_RAGDOLL 1
#endif

namespace Zelvarra {

using zel::kUp;
using zel::Vec3;

// Heading lag falls from 0.6 s at 30 km/h to 0.25 s at 80, eased at both ends. At 55 km/h it is
// 0.425 s.
float ZelCam::HeadingSmoothTime(float kmh) {
  float s = zel::Clamp01((kmh - 30.0f) / 50.0f);
  s = s * s * (3.0f - 2.0f * s);
  return 0.25f * s + 0.6f * (1.0f - s);
}

// Both values grow linearly from 10 to 200 km/h and hold outside that range. At 105 km/h they are
// 6 and 0.0255.
ZelCam::Shake ZelCam::ShakeFor(float kmh) {
  float v = zel::Clamp01((kmh - 10.0f) / 190.0f);
  return {2.0f + 8.0f * v, 0.001f + 0.049f * v};
}

void ZelCam::InitCam(ZelController* b) {
  bike = b;
  if (!bike) return;
  wheels[0] = bike->rwmesh ? bike->rwmesh->GetComponent<zel::MeshRenderer>() : nullptr;
  wheels[1] = bike->fwmesh ? bike->fwmesh->GetComponent<zel::MeshRenderer>() : nullptr;
  rearWheel = bike->rwmesh;
  player = bike->player;
  biket = bike->node();
  t = node();
  if (CameraManager::instance) {
    CameraManager::instance->onCameraChanged.Add([this](bool fpv) { SwitchCamera(fpv); }, this);
    listening_ = true;
  }
  initialized = true;
}

void ZelCam::OnDestroy() {
  // The handler captures this camera, so it has to be removed before the object goes away.
  if (listening_ && CameraManager::instance) CameraManager::instance->onCameraChanged.RemoveOwner(this);
}

void ZelCam::SwitchCamera(bool fpv) {
  isFPV = fpv;
  if (player) player->SwitchPlayerMesh();
}

void ZelCam::LockCam() {
  locked = !locked;
  if (lockIMG) lockIMG->texture = locked ? lockedUI : unlockedUI;
  // Starts the return timer half a second short of its limit, so an unlocked orbit swings back
  // soon instead of after the full wait.
  if (!locked) orbitTimer = returnTime - 0.5f;
}

// Both pivots are required because a crash switches from one to the other while the view stays in
// first person.
bool ZelCam::HasRiderHead() const { return player && player->headPivot && player->headRagPivot; }

// An explicitly set body wins over the ragdoll's first one. With neither, the chase view stays on
// the bike during a crash.
zel::RigidBody* ZelCam::HipsBody() const {
  if (ragdollHips) return ragdollHips;
#ifdef ZEL_CAM_HAS_RAGDOLL
  if (player && player->_ragdoll && !player->_ragdoll->rbs.empty()) return player->_ragdoll->rbs[0];
#endif
  return nullptr;
}

void ZelCam::OnLateUpdate() {
  if (!initialized || !bike || !biket) return;
  if (!t) t = node();
  const bool crashed = bike->crashed;
  if (isFPV && HasRiderHead())
    FirstPerson(crashed);
  else
    ThirdPerson(crashed, time().deltaTime);
}

void ZelCam::FirstPerson(bool crashed) {
  zel::Node* head = crashed ? player->headRagPivot : player->headPivot;
  t->SetPosition(head->Position());
  zel::Quat r = head->Rotation() * zel::AngleAxis(10.0f, zel::kRight);
  if (!crashed) {
    r = r * zel::AngleAxis(bike->in_steering * 45.0f, kUp);
    // Rebuilding the rotation from its forward direction drops the head's roll, keeping the
    // horizon level while riding. A crash skips this, so the view tumbles with the head.
    r = zel::LookRotation(r * zel::kForward, kUp);
  }
  t->SetRotation(r);
}

void ZelCam::ThirdPerson(bool crashed, float dt) {
  zel::RigidBody* hips = crashed ? HipsBody() : nullptr;
  tempTarget = hips ? hips->node() : biket.get();

  // Orbit input from the look area.
  const float camerax = input ? input->camerax : 0.0f;
  if (camerax != 0.0f) {
    float width = engine().GetSystem<zel::UiSystem>().screenSize().x;
    // Input worth a tenth of the screen width turns the orbit by 50 degrees.
    if (width > 0.0f) orbitTarget += camerax / width * 500.0f;
    orbitTimer = 0.0f;
    if (lockCam && !lockCam->ActiveSelf()) lockCam->SetActive(true);
  } else if (!locked) {
    // The timer stands still while locked, so the chosen orbit is kept until LockCam releases it.
    orbitTimer += dt;
    if (orbitTimer > returnTime) {
      orbitTarget = 0.0f;
      if (lockCam && lockCam->ActiveSelf()) lockCam->SetActive(false);
    }
  }

  bike_vel = bike->bikeSpeed;

  Vec3 right = zel::Normalise(zel::Project(tempTarget->Right(), kUp));
  // Together with the cross product below, this makes forward the horizontal part of the body's
  // velocity, so the view follows where the rider slides rather than how the body spins.
  if (hips) right = glm::cross(kUp, zel::Normalise(hips->velocity()));
  const Vec3 forward = glm::cross(right, kUp);

  const float a = zel::SignedAngle(forward, zel::kForward, kUp);
  smooth_angle = zel::SmoothDampAngle(smooth_angle, a, anglevel, HeadingSmoothTime(bike_vel), dt);
  orbitangle = zel::SmoothDampAngle(orbitangle, orbitTarget, orbitvel, orbitReturnTime, dt);

  origin = tempTarget->TransformPoint(Vec3(0.0f, 1.2f, 0.0f));
  origin.x += forward.x * front_offset;
  origin.z += forward.z * front_offset;
  const float wheelY = rearWheel ? rearWheel->Position().y : tempTarget->Position().y;
  // Replaces the height from the transformed point with the rear wheel's, so a pitching frame does
  // not lift the camera's anchor.
  origin.y = wheelY + forward.y * front_offset;

  // The heading was measured from forward to the world axis, hence the minus sign. Once smoothing
  // settles with no orbit, d equals forward.
  const Vec3 d = zel::AngleAxis(-(smooth_angle + orbitangle), kUp) * zel::kForward;
  // The framing follows the rear wheel; in a wheelie the camera rises and looks down on the
  // lifted front, which would otherwise hide the road and sit at the frame's bottom edge.
  wheelieView += ((hips ? 0.0f : bike->wheelieMod45) - wheelieView) * zel::Clamp01(3.0f * dt);
  const float lift = wheelieLift * wheelieView;
  campos = origin + kUp * (cam_height + lift) - d * cam_dist;
  lookpos = origin + kUp * cam_lookheight;
  t->SetPosition(campos);
  t->SetRotation(zel::LookRotation(lookpos - campos, kUp));

  xsway += ((input ? input->steering : 0.0f) - xsway) * zel::Clamp01(4.0f * dt);
  // Applied after the rotation is set, so the camera slides sideways without turning back to the
  // look point. The sway fades out as wheelieMod45 reaches 1.
  t->SetPosition(t->Position() + t->Right() * (bike->speedMod40 * xsway * (1.0f - bike->wheelieMod45) * 0.25f));

  const Shake s = ShakeFor(bike_vel);
  const float now = static_cast<float>(time().time);
  // Pitch and yaw sample different noise axes, so they do not move in step. Noise from 0 to 1 is
  // remapped to -1 to 1, giving at most twice the amplitude in degrees. The shake cannot build up,
  // since the rotation is set afresh each frame.
  const float p = zel::PerlinNoise(s.frequency * now, 0.0f);
  const float q = zel::PerlinNoise(0.0f, s.frequency * now);
  zel::Quat r = t->Rotation();
  r = r * zel::AngleAxis(2.0f * s.amplitude * (2.0f * p - 1.0f), zel::kRight);
  r = r * zel::AngleAxis(2.0f * s.amplitude * (2.0f * q - 1.0f), kUp);
  t->SetRotation(r);
}

}  // namespace Zelvarra
