/*
 * Drives the rider on a bike, turning the bike's attitude and speed into IK targets, constraint
 * weights, animator triggers and bone rotations. StartPlayer has to run first, since the per-frame
 * updates return at once until started_ is set. OnUpdate reads the attitude, eases the factors and
 * poses the bones; OnLateUpdate then runs the state machine, whose new targets are picked up by
 * the next OnUpdate. Each GoTo method sets state, fires a trigger and calls OnEnteredState, which
 * starts the blend toward the stored pose. Remote riders are moved by SetNewState, and posed_
 * tells the steps of OnUpdate whether to write bones.
 */
#include "Scripts/Zelvarra/Player/ZelPlayer.h"

#include <algorithm>
#include <vector>

#include "Scripts/Cameras/CameraManager.h"
#include "Scripts/DesafioTwin/DesafioTwin.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "Scripts/Zelvarra/Player/RiderMesh.h"
#include "Scripts/Zelvarra/Player/ZelRagdoll.h"
#include "platform/anim/RigConstraint.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"

namespace Zelvarra {

using zel::Clamp01;
using zel::kUp;
using zel::Quat;
using zel::Vec3;

namespace {
constexpr Vec3 kLocalX{1, 0, 0};
constexpr Vec3 kLocalZ{0, 0, 1};

}  // namespace

// ---------------------------------------------------------------- start and remote state

void ZelPlayer::OnCreate() { ComputeHashes(); }

// The strings have to match the animator's parameter names exactly. OnCreate and StartPlayer both
// call this; a repeat only stores the same values again.
void ZelPlayer::ComputeHashes() {
  lhandhash = zel::Animator::StringToHash("LeftHandIK");
  rhandhash = zel::Animator::StringToHash("RightHandIK");
  lfoothash = zel::Animator::StringToHash("LeftFootIK");
  rfoothash = zel::Animator::StringToHash("RightFootIK");
  leanhash = zel::Animator::StringToHash("Lean");
  idlehash = zel::Animator::StringToHash("Idle");
  starthash = zel::Animator::StringToHash("Start");
  reversehash = zel::Animator::StringToHash("Reverse");
  ridinghash = zel::Animator::StringToHash("Riding");
  trickAhash = zel::Animator::StringToHash("TrickA");
  trickBhash = zel::Animator::StringToHash("TrickB");
}

// Captures rest rotations and caches components before anything here poses the rider. localplayer
// has to be set by now, because it decides whether CreatePM runs. Without a bike the method still
// finishes, but OnUpdate and PoseNow then do nothing.
void ZelPlayer::StartPlayer() {
  anim = node()->GetComponent<zel::Animator>();
  moto = node()->parent() ? node()->parent()->GetComponent<ZelController>() : nullptr;
  if (!moto) zel::Log::Warning("ZelPlayer sem moto no pai em " + node()->Path());
  ComputeHashes();
  // Sized to match fingers even where an entry is null, so the same index works in both arrays; a
  // null finger keeps the identity.
  fingersRot.assign(fingers.size(), Quat(1, 0, 0, 0));
  for (size_t i = 0; i < fingers.size(); ++i)
    if (fingers[i]) fingersRot[i] = fingers[i]->LocalRotation();
  // The chest and grip pivot rotations kept here are the base that later poses multiply onto.
  // Reading them after a pose had been written would build that pose into the base.
  if (chest) chestrot = chest->LocalRotation();
  if (handgripL && handgripL->parent()) lhandgripBaseRot = handgripL->parent()->LocalRotation();
  if (handgripR && handgripR->parent()) rhandgripBaseRot = handgripR->parent()->LocalRotation();
  t = node();
  if (localplayer) CreatePM();
  // Cleared first so that a second call does not list the same rigs twice.
  rigs_.clear();
  for (auto* rig : node()->GetComponentsInChildren<zel::ConstraintRig>(true)) rigs_.emplace_back(rig);
  looks_.clear();
  for (auto* part : node()->GetComponentsInChildren<RiderMesh>(true))
    if (auto* r = part->node()->GetComponent<zel::MeshRenderer>()) looks_.emplace_back(r);
  LoadSavedPose(state);
  // The stored load leaves hiprot alone; the hips are driven from it every frame, so it must
  // hold the state's rotation before the first frame rather than wait for the first blend.
  const int i = static_cast<int>(state);
  // The bounds test leaves hiprot as it was when the pose set has no hip rotation for this state.
  if (rd && i >= 0 && i < static_cast<int>(rd->hipsRot.size())) hiprot = rd->hipsRot[static_cast<size_t>(i)];
  // The body starts seated in its state: weights eased in from 0 would show the rider's first
  // half second floating onto the bike from the bind pose.
  const Vec3 body = BodyWeightsFor(state);
  SetBodyWeight(body.x, body.y, body.z);
  hipWeight = tgtHipWeight;
  chestWeight = tgtChestWeight;
  headWeight = tgtHeadWeight;
  // Marks the starting state as already entered, so going to it again does not start a blend
  // toward the pose just loaded.
  lastBlendState_ = state;
  started_ = true;
  startedFrame_ = time().frameCount;
  // Counts riders across the program to spread their refresh frames: the first eight get slots 0
  // to 7 and the ninth shares slot 0.
  static int riders = 0;
  poseSlot_ = riders++ % kUnseenPoseFrames;
}

// Numbers are compared with state, so repeating the current one does nothing, and unknown numbers
// are ignored. 3 and 5 enter the seated state with targetSitStanding at 1; HandleRiding or
// HandleWheelie moves on to the standing state once the animator has settled.
void ZelPlayer::SetNewState(int newstate) {
  if (static_cast<int>(state) == newstate) return;
  switch (newstate) {
    case 0: GoToIdle(); break;
    case 1: GoToReverse(); break;
    case 2: targetSitStanding = 0; GoToRiding(); break;
    case 3: targetSitStanding = 1; GoToRiding(); break;
    case 4: targetSitStanding = 0; GoToWheelie(); break;
    case 5: targetSitStanding = 1; GoToWheelie(); break;
    case 6: GoToTrickA(); break;
    case 7: GoToTrickB(); break;
    default: break;
  }
}

// ---------------------------------------------------------------- transitions

void ZelPlayer::Fire(int hash) {
  if (anim) anim->SetTrigger(hash);
}

// Callers set state before calling, as it selects both the comparison and the blend time.
// Re-entering the last blended state does nothing unless blendPending_ is set.
void ZelPlayer::OnEnteredState() {
  // Every entry into a state pulls the pose toward that state's stored one, over the time
  // its clip takes to settle.
  if (state == lastBlendState_ && !blendPending_) return;
  lastBlendState_ = state;
  // Before the start the state is only recorded; StartPlayer loads its pose outright instead of
  // blending.
  if (!started_) return;
  SetPose(blendTimes[static_cast<size_t>(state)]);
}

void ZelPlayer::GoToIdle() {
  targetSitStanding = 0;
  state = AnimState::Idle;
  Fire(idlehash);
  OnEnteredState();
}

void ZelPlayer::GoToReverse() {
  targetSitStanding = 0;
  state = AnimState::Reversing;
  Fire(reversehash);
  OnEnteredState();
}

// Always enters the seated state and leaves targetSitStanding alone, so a rider who was standing
// in a wheelie is moved back to standing by HandleRiding.
void ZelPlayer::GoToRiding() {
  state = AnimState::Riding;
  Fire(starthash);
  OnEnteredState();
}

void ZelPlayer::GoToWheelie() {
  state = AnimState::wheelie;
  // The wheelie is entered through the Riding trigger, while GoToRiding uses Start.
  Fire(ridinghash);
  OnEnteredState();
}

void ZelPlayer::GoToTrickA() {
  state = AnimState::TrickA;
  Fire(trickAhash);
  OnEnteredState();
}

void ZelPlayer::GoToTrickB() {
  // raspou latches once the bike passes its scrape angle. Clearing it on entry stops an earlier
  // scrape from ending this trick at once in HandleTrickB.
  raspou = false;
  state = AnimState::TrickB;
  // Only a target in degrees; OnUpdate damps the bike's animationSteer toward it, so the handlebar
  // does not jump.
  animOverrideSteering = 65;
  Fire(trickBhash);
  OnEnteredState();
}

// Returns to the seated wheelie and releases the handlebar offset that GoToTrickB asked for.
void ZelPlayer::LeaveTrickB() {
  animOverrideSteering = 0;
  state = AnimState::wheelie;
  Fire(ridinghash);
  OnEnteredState();
}

// Flips only the target. sitStanding eases after it in OnUpdate, and the state follows in
// HandleRiding or HandleWheelie.
void ZelPlayer::SitOrStand() { targetSitStanding = targetSitStanding > 0.5f ? 0.0f : 1.0f; }

void ZelPlayer::ResetTriggers() {
  if (!anim) return;
  for (const char* name : {"Idle", "Riding", "Reverse", "TrickA", "TrickB"}) anim->ResetTrigger(name);
}

Vec3 ZelPlayer::BodyWeightsFor(AnimState s) {
  // Reversing and the one-handed trick free the chest and head from their aims.
  return s == AnimState::Reversing || s == AnimState::TrickB ? Vec3(1, 0, 0) : Vec3(1, 1, 1);
}

void ZelPlayer::SetBodyWeight(float hipsW, float chestW, float headW) {
  tgtHipWeight = hipsW;
  tgtChestWeight = chestW;
  tgtHeadWeight = headW;
}

// ---------------------------------------------------------------- crash hand-over

void ZelPlayer::SwitchAnimRagdoll(bool crashedNow) {
  if (!moto || !moto->localplayer) return;
  if (crashedNow) {
    DisablePM();
    for (zel::Node* m : playermesh)
      if (m) m->SetActive(false);
    if (_ragdoll) _ragdoll->EnableRagdoll();
    // Has to come before GoToIdle: the other way round it would clear the Idle trigger that
    // GoToIdle has just set.
    ResetTriggers();
    GoToIdle();
    // A crash can interrupt trick B without passing through LeaveTrickB, so the handlebar offset
    // is dropped here.
    animOverrideSteering = 0;
    targetSitStanding = 0;
  } else {
    EnablePM();
    if (_ragdoll) _ragdoll->DisableRagdoll();
    SwitchPlayerMesh();
  }
}

void ZelPlayer::SwitchRemoteAnimRagdoll(bool crashedNow) {
  if (crashedNow) {
    // The ragdoll starts from the bones: a rider nobody was looking at has them posed first.
    PoseNow();
    for (zel::Node* m : playermesh)
      if (m) m->SetActive(false);
    if (_ragdoll) _ragdoll->EnableRagdoll();
    ResetTriggers();
    GoToIdle();
    animOverrideSteering = 0;
    targetSitStanding = 0;
  } else {
    if (_ragdoll) _ragdoll->DisableRagdoll();
    // Remote riders are shown from outside, so the first-person body in slot 0 stays hidden after
    // a reset.
    if (playermesh[1]) playermesh[1]->SetActive(true);
    if (playermesh[2]) playermesh[2]->SetActive(true);
  }
}

void ZelPlayer::SwitchPlayerMesh() {
  const bool fp = FirstPersonView();
  if (playermesh[0]) playermesh[0]->SetActive(fp);
  if (playermesh[1]) playermesh[1]->SetActive(!fp);
  if (playermesh[2]) playermesh[2]->SetActive(true);
}

bool ZelPlayer::FirstPersonView() { return CameraManager::instance && CameraManager::instance->IsFPV(); }

// ---------------------------------------------------------------- formulas

float ZelPlayer::HipRollFactor(float w, float s) {
  w = Clamp01(w);
  s = Clamp01(s);
  const float a = 0.9f + (0.8f - 0.9f) * w;
  const float b = 0.6f + (0.5f - 0.6f) * w;
  return a + (b - a) * s;
}

// Runs from 15 degrees at no throttle through 0 at half to -15 at full; input outside 0..1 is
// clamped.
float ZelPlayer::ThrottleTwist(float acceleration) { return 15.0f - 30.0f * Clamp01(acceleration); }

Vec3 ZelPlayer::HipOffsetFrom(const Vec3& w) {
  Vec3 g(w.x, -w.y, -w.z);
  // 0.0225 is 0.15 squared, which saves a square root for short offsets. An input of (0.3, -0.4,
  // 0) flips to (0.3, 0.4, 0), has length 0.5 and is cut to (0.09, 0.12, 0).
  if (glm::dot(g, g) > 0.0225f) g = glm::normalize(g) * 0.15f;
  return g;
}

// ---------------------------------------------------------------- frame update

bool ZelPlayer::CullUnseenRigs() {
  // The local rider is always posed; a remote one only while it is on the picture last shown
  // (it may come into view a frame before its hands reach the bars). Held frames draw nothing,
  // so they do not count; a rider started since that picture is posed until one shows whether
  // it can be seen, or the first picture of it (a screenshot, the frame after a new bike's
  // hold) would show its arms as the animation left them, spread.
  const long shown = engine().GetSystem<zel::RenderSystem>().lastShownFrame();
  bool seen = localplayer || looks_.empty() || shown <= startedFrame_;
  for (const auto& look : looks_)
    if (const zel::MeshRenderer* r = look.get()) seen = seen || (r->drawnFrame >= 0 && r->drawnFrame >= shown);
  // Culling follows visibility alone, so an unseen rider's refresh frame poses its bones while its
  // constraint rigs stay at rest.
  for (const auto& rig : rigs_)
    if (zel::ConstraintRig* g = rig.get()) g->culled = !seen;
  // Riders out of sight take turns at their refresh frame.
  return seen || (time().frameCount + poseSlot_) % kUnseenPoseFrames == 0;
}

void ZelPlayer::PoseNow() {
  // posed_ means this frame's bones are already written, so a second pass would be wasted. The
  // lean and weights used below are current even for an unposed rider, because OnUpdate computes
  // them regardless.
  if (posed_ || !started_ || !moto) return;
  // In the frame's own order: the scripted bones, the animation over them, the constraints last.
  posed_ = true;
  AimHead();
  ApplyPose(lean_);
  if (!EDITMODE) PoseUpperBody();
  if (anim) anim->WritePose();
  std::vector<zel::RigConstraint*> constraints = node()->GetComponentsInChildren<zel::RigConstraint>();
  // The sort is stable so that constraints of equal order keep the sequence in which they were
  // collected.
  std::stable_sort(constraints.begin(), constraints.end(),
                   [](const zel::RigConstraint* a, const zel::RigConstraint* b) { return a->order() < b->order(); });
  // Culled rigs are woken only for this one pass and remembered, so the decision made by
  // CullUnseenRigs is restored afterwards.
  std::vector<zel::ConstraintRig*> rested;
  for (const auto& rig : rigs_)
    if (zel::ConstraintRig* g = rig.get(); g && g->culled) g->culled = false, rested.push_back(g);
  for (zel::RigConstraint* c : constraints)
    if (c->enabled()) c->RunApply();
  for (zel::ConstraintRig* g : rested) g->culled = true;
}

void ZelPlayer::OnUpdate() {
  if (!started_ || !moto) return;
  posed_ = CullUnseenRigs();
  // Unposed, the state machines, curves and weights run on; only the bones are left as they are.
  if (anim) anim->culled = !posed_;
  const float dt = time().deltaTime;
  const Vec3 R = ReadAttitude();
  // The wheelie factor is 0 up to 10 degrees nose up and 1 from 45, so 27.5 degrees aims for 0.5.
  // Clamping the step keeps a long frame from overshooting.
  wheelie += (Clamp01((stuntAngle - 10.0f) / 35.0f) - wheelie) * Clamp01(10.0f * dt);
  speed = moto->bikeSpeed;
  lean_ = MeasureLean();
  // steervel carries the damper's velocity from frame to frame and should not be written elsewhere
  // while this runs.
  moto->animationSteer = zel::SmoothDamp(moto->animationSteer, animOverrideSteering, steervel, 0.25f, dt);
  TakeRidingPositionRequest();
  EaseSitAndHands(dt);
  if (anim) anim->SetFloat(leanhash, lean_);
  if (posed_) AimHead();
  if (posed_ && (!EDITMODE || CheckSavedPose)) ApplyPose(lean_);
  UpdateWeights();
  if (state == AnimState::TrickB) TrickBHand(R);
  if (EDITMODE) return;
  UpperBodyLean();
}

// Builds the heading from the right axis instead of the forward one, because the right axis stays
// horizontal in a wheelie where the nose may point straight up and have no heading left. Roll and
// stuntAngle are then measured against that level frame.
Vec3 ZelPlayer::ReadAttitude() {
  const Vec3 R = zel::Normalise(zel::Project(t->Right(), kUp));
  const Vec3 U = zel::Normalise(zel::Project(kUp, t->Right()));
  fwd = zel::Normalise(glm::cross(R, kUp));
  roll_ = zel::SignedAngle(U, kUp, fwd);
  stuntAngle = zel::SignedAngle(t->Forward(), fwd, R);
  return R;
}

float ZelPlayer::MeasureLean() {
  // Maps a roll of -40..40 degrees to -1..1 and clamps beyond it: 20 degrees gives 60 / 80 = 0.75,
  // then 0.5.
  if (!EDITMODE) return Clamp01((roll_ + 40.0f) / 80.0f) * 2.0f - 1.0f;
  // Authoring holds the bike still so the pose can be edited at the chosen lean.
  moto->SetEnabled(false);
  if (moto->rb) moto->rb->SetKinematic(true);
  return overrideLean;
}

void ZelPlayer::TakeRidingPositionRequest() {
  if (!input || !input->changeRidingPosition) return;
  SitOrStand();
  // The request is consumed here; left set, it would toggle sitting and standing every frame.
  input->changeRidingPosition = false;
}

void ZelPlayer::EaseSitAndHands(float dt) {
  // Covers a share of the remaining gap each frame, 8% at 0.02 s, and lands exactly on the target
  // once a frame lasts 0.25 s or more.
  sitStanding += (targetSitStanding - sitStanding) * Clamp01(4.0f * dt);
  handTurnDir += (tgtHandDir - handTurnDir) * Clamp01(4.0f * dt);
}

void ZelPlayer::AimHead() {
  // 8 m ahead and 1 m down: the rider watches the road, not the sky, in a wheelie.
  if (lookAim && hips) lookAim->SetPosition(hips->Position() + 8.0f * fwd - kUp);
}

void ZelPlayer::ApplyPose(float lean) {
  const float hipRoll = lean * 20.0f * HipRollFactor(wheelie, sitStanding);
  if (hips) {
    // The clamp limits the sum of pose and offset: a pose at z -0.6 with an offset of -0.15 stops
    // at -0.65 instead of -0.75.
    hips->SetLocalPosition(Vec3(hippos.x + hipGF.x, hippos.y + hipGF.y, zel::Clamp(hippos.z + hipGF.z, -0.65f, 0.4f)));
    hips->SetLocalRotation(hiprot * zel::AngleAxis(hipRoll, kLocalZ));
  }
  if (lfoottarget) {
    lfoottarget->SetLocalPosition(lfootpos);
    lfoottarget->SetLocalRotation(lfootrot);
  }
  if (rfoottarget) {
    rfoottarget->SetLocalPosition(rfootpos);
    rfoottarget->SetLocalRotation(rfootrot);
  }
  if (lfoothint) lfoothint->SetLocalPosition(lfoothintpos);
  if (rfoothint) rfoothint->SetLocalPosition(rfoothintpos);
  const float steer = moto->in_steering;
  // The order matters: the pivot turns first, then the grip is placed under it, and only then does
  // the hand target copy the grip's world position and rotation. Copying earlier would leave the
  // hand behind the handlebar.
  if (handgripL) {
    if (zel::Node* pivot = handgripL->parent())
      pivot->SetLocalRotation(lhandgripBaseRot * zel::AngleAxis(handTurnDir * 35.0f * steer, kLocalX));
    handgripL->SetLocalPosition(lhandpos);
    handgripL->SetLocalRotation(lhandrot);
    if (lhandtarget) lhandtarget->SetPositionAndRotation(handgripL->Position(), handgripL->Rotation());
  }
  if (lhandhint) lhandhint->SetLocalPosition(lhandhintpos);
  if (handgripR) {
    if (zel::Node* pivot = handgripR->parent())
      pivot->SetLocalRotation(rhandgripBaseRot * zel::AngleAxis(ThrottleTwist(moto->in_acceleration), kLocalX) *
                              zel::AngleAxis(-handTurnDir * 35.0f * steer, kLocalX));
    handgripR->SetLocalPosition(rhandpos);
    handgripR->SetLocalRotation(rhandrot);
    if (rhandtarget) rhandtarget->SetPositionAndRotation(handgripR->Position(), handgripR->Rotation());
  }
  if (rhandhint) rhandhint->SetLocalPosition(rhandhintpos);
}

// Hand and foot weights come straight from the animator's parameters, while hip, chest and head
// weights move linearly toward the targets of the state.
void ZelPlayer::UpdateWeights() {
  if (AnimOnly) {
    // Only the constraints are zeroed. The stored weights are kept, so control resumes from them
    // when AnimOnly is switched off.
    for (zel::RigConstraint* c : std::initializer_list<zel::RigConstraint*>{hipIK, legLIK, legRIK, armLIK, armRIK,
                                                                             headIK, chestIK})
      if (c) c->weight = 0;
    return;
  }
  if (anim) {
    lhandweight = anim->GetFloat(lhandhash);
    rhandweight = anim->GetFloat(rhandhash);
    lfootweight = anim->GetFloat(lfoothash);
    rfootweight = anim->GetFloat(rfoothash);
  }
  // Two units per second, so a full change from 0 to 1 takes half a second.
  const float step = 2.0f * time().deltaTime;
  hipWeight = zel::MoveTowards(hipWeight, tgtHipWeight, step);
  headWeight = zel::MoveTowards(headWeight, tgtHeadWeight, step);
  chestWeight = zel::MoveTowards(chestWeight, tgtChestWeight, step);
  if (hipIK) hipIK->weight = hipWeight;
  if (legLIK) legLIK->weight = lfootweight;
  if (legRIK) legRIK->weight = rfootweight;
  if (armLIK) armLIK->weight = lhandweight;
  if (armRIK) armRIK->weight = rhandweight;
  if (headIK) headIK->weight = headWeight;
  if (chestIK) chestIK->weight = chestWeight;
}

void ZelPlayer::TrickBHand(const Vec3& R) {
  // Tested before the posed_ check so that the scrape is also recorded for a rider whose bones are
  // not being written.
  if (moto->wheelieAngle > moto->scrapeAngle) raspou = true;
  if (!lhandtarget || !posed_) return;
  auto* world = engine().FindSystem<zel::PhysicsWorld>();
  if (!world) return;
  zel::RaycastHit hit;
  const Vec3 hand = lhandtarget->Position();
  // The ray starts 1 m above the hand and reaches 1 m below it, so ground is still found when the
  // hand has sunk into it.
  if (!world->Raycast(hand + kUp, -kUp, hit, 2.0f, levelmask)) return;
  const float top = hit.point.y + handOffsetY;
  if (hand.y >= top) return;
  // Reaches 1 at 0.25 m below the allowed height. At 0.1 m it is 0.4, which lifts the hand to the
  // surface, shifts it 0.08 m against R and 0.04 m forward, and turns it 8 degrees.
  const float depth = Clamp01((top - hand.y) * 4.0f);
  lhandtarget->SetPosition(hit.point + kUp * handOffsetY - R * (0.2f * depth) + fwd * (0.1f * depth));
  lhandtarget->SetRotation(zel::AngleAxis(20.0f * depth, kUp) * lhandtarget->Rotation());
  SetTwinFlag(false);
}

// The argument picks which trick to mark, true for trickA and false for trickB; neither call
// clears a flag.
void ZelPlayer::SetTwinFlag(bool a) {
  // The challenge counts the local player's own tricks; another rider's trick is not theirs.
  if (!localplayer || !DesafioTwin::instance) return;
  if (a)
    DesafioTwin::instance->trickA = true;
  else
    DesafioTwin::instance->trickB = true;
}

void ZelPlayer::UpperBodyLean() {
  if (!chest) return;
  // In first person lookSteer holds its last value, because PoseUpperBody does not use it in that
  // view.
  if (!FirstPersonView()) {
    const float steering = input ? input->steering : 0.0f;
    const float target = steering >= 0.1f ? -10.0f : 10.0f;
    lookSteer += (target - lookSteer) * Clamp01(2.0f * time().deltaTime);
  }
  if (posed_) PoseUpperBody();
}

void ZelPlayer::PoseUpperBody() {
  if (!chest) return;
  if (FirstPersonView()) {
    chest->SetLocalRotation(chestrot);
    return;
  }
  // Built from the captured chestrot, so repeated calls do not add up. At a wheelie factor of 0.5
  // the chest pitches 7.5 degrees, and a lookSteer of 10 adds 5 degrees of roll.
  chest->SetLocalRotation(chestrot * zel::AngleAxis(15.0f * wheelie, kLocalX) *
                          zel::AngleAxis(lookSteer * wheelie, kLocalZ));
  // Multiplies onto the rotation the hips already have, so ApplyPose has to reset them earlier in
  // the same frame, or the lean would build up frame after frame.
  if (hips) hips->SetLocalRotation(hips->LocalRotation() * zel::AngleAxis(lookSteer * wheelie, kLocalZ));
}

// ---------------------------------------------------------------- late update: state machine

void ZelPlayer::OnLateUpdate() {
  if (!started_) return;
  // A normalized time of exactly 0 counts as no transition. Each handler returns early until then,
  // which keeps a state from being left while its clip is still blending in; without an animator
  // changes are always allowed.
  canChangeState = !anim || anim->GetAnimatorTransitionInfo(0).normalizedTime == 0.0f;
  if (EDITMODE) currentState = std::string(AnimStateName(state));
  const Vec3 body = BodyWeightsFor(state);
  SetBodyWeight(body.x, body.y, body.z);
  switch (state) {
    case AnimState::Idle:
      tgtHandDir = -0.6f;
      HandleIdle();
      break;
    case AnimState::Reversing:
      tgtHandDir = -0.6f;
      HandleReverse();
      break;
    case AnimState::Riding:
    case AnimState::RidingStanding:
      tgtHandDir = -1.0f;
      HandleRiding();
      break;
    case AnimState::wheelie:
    case AnimState::wheelieStanding:
      // No hand direction is set here, so a wheelie keeps that of the state before it: -1 from
      // riding, 1 from a trick.
      HandleWheelie();
      break;
    case AnimState::TrickA:
      tgtHandDir = 1.0f;
      HandleTrickA();
      break;
    case AnimState::TrickB:
      tgtHandDir = 1.0f;
      HandleTrickB();
      break;
  }
  // Tested after the handlers, so it follows the state they leave behind. The fingers open between
  // 60 and 80 degrees: at 70, openhand is 0.5 and each turns 13 degrees from its captured
  // rotation.
  if (state == AnimState::TrickB) {
    openhand = Clamp01((stuntAngle - 60.0f) / 20.0f);
    for (size_t i = 0; i < fingers.size() && i < fingersRot.size(); ++i)
      if (fingers[i]) fingers[i]->SetLocalRotation(fingersRot[i] * zel::AngleAxis(openhand * 26.0f, kLocalX));
  }
}

// Automatic transitions belong to the local rider outside authoring mode. While the bike lies
// crashed its speed is the frozen one of the crash, so the rider stays Idle until the reset.
#define ZEL_AUTO (localplayer && !EDITMODE && moto && !moto->crashed)

void ZelPlayer::HandleIdle() {
  if (!canChangeState) return;
  if (anim) anim->ResetTrigger(idlehash);
  if (!ZEL_AUTO) return;
  // Riding starts above 2.5 but ends below 2.4, and reversing starts below -1.5 but ends above
  // -1.4. The gaps stop a speed hovering at a threshold from flipping the state every frame.
  if (speed > 2.5f)
    GoToRiding();
  else if (speed < -1.5f)
    GoToReverse();
}

void ZelPlayer::HandleReverse() {
  if (!canChangeState) return;
  if (anim) anim->ResetTrigger(reversehash);
  if (!ZEL_AUTO) return;
  if (speed > -1.4f) {
    // Does what GoToIdle does except clear targetSitStanding, so a request to stand made while
    // reversing survives.
    state = AnimState::Idle;
    Fire(idlehash);
    OnEnteredState();
  }
}

void ZelPlayer::HandleRiding() {
  if (!canChangeState) return;
  if (anim) anim->ResetTrigger(ridinghash);
  // Standing up or sitting down changes only the state and its pose blend; no animator trigger is
  // fired.
  if (state == AnimState::Riding && targetSitStanding > 0.5f) {
    state = AnimState::RidingStanding;
    OnEnteredState();
  } else if (state == AnimState::RidingStanding && targetSitStanding < 0.5f) {
    state = AnimState::Riding;
    OnEnteredState();
  }
  // Discards a trick request made outside a wheelie, which would otherwise start a trick as soon
  // as the next wheelie settled.
  if (input && input->doTrick) input->doTrick = false;
  if (!ZEL_AUTO) return;
  if (speed < 2.4f) GoToIdle();
  // Tested last, so a wheelie wins over idling when both conditions hold.
  if (moto->onWheelie) GoToWheelie();
}

void ZelPlayer::HandleWheelie() {
  if (!canChangeState) return;
  if (anim) anim->ResetTrigger(ridinghash);
  if (state == AnimState::wheelie && targetSitStanding > 0.5f) {
    state = AnimState::wheelieStanding;
    OnEnteredState();
  } else if (state == AnimState::wheelieStanding && targetSitStanding < 0.5f) {
    state = AnimState::wheelie;
    OnEnteredState();
  }
  if (!ZEL_AUTO) return;
  // The request is used up even if the angle is too low: seated at 50 degrees nothing starts, and
  // the rider has to ask again. Seated leads to trick B above 60 degrees, standing to trick A
  // above 20.
  if (input && input->doTrick) {
    input->doTrick = false;
    if (state == AnimState::wheelie && moto->wheelieAngle > 60.0f)
      GoToTrickB();
    else if (state == AnimState::wheelieStanding && moto->wheelieAngle > 20.0f)
      GoToTrickA();
  }
  if (!moto->onWheelie) GoToRiding();
}

void ZelPlayer::HandleTrickA() {
  if (!canChangeState) return;
  if (anim) anim->ResetTrigger(trickAhash);
  // Trick A counts once its transition has settled, whereas trick B counts in TrickBHand when the
  // hand meets the ground.
  SetTwinFlag(true);
  if (!ZEL_AUTO) return;
  if (input && input->doTrick) {
    input->doTrick = false;
    GoToWheelie();
  }
  if (moto->wheelieAngle < 25.0f) GoToWheelie();
}

void ZelPlayer::HandleTrickB() {
  if (!canChangeState) return;
  if (anim) anim->ResetTrigger(trickBhash);
  if (!ZEL_AUTO) return;
  // Dropping back below the scrape angle ends the trick only after raspou has been set; before
  // that, the rider may still be climbing toward it.
  if (raspou && moto->wheelieAngle < moto->scrapeAngle) LeaveTrickB();
  if (input && input->doTrick) {
    input->doTrick = false;
    LeaveTrickB();
  }
  // The limit lies 5 degrees below the 60 needed to enter, so small swings around the entry angle
  // do not end the trick.
  if (moto->wheelieAngle < 55.0f) LeaveTrickB();
}

#undef ZEL_AUTO

// ---------------------------------------------------------------- fixed step

void ZelPlayer::OnFixedUpdate() {
  if (!started_ || EDITMODE || crashed) return;
  // Checks the bike's own localplayer, so remote riders never reach the body-mass step.
  if (!moto || !moto->localplayer) return;
  ProcessPlayerMass();
}


}  // namespace Zelvarra
