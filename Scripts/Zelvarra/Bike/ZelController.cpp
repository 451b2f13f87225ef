/*
 * Runs a motorcycle built from jointed physics bodies, turning rider input into wheel torque,
 * forces on the frame, an imposed lean and wheelie torques. OnCreate stores rest values and the
 * gear table, and OnStart collects the bodies or disables the bike. Each frame a local bike takes
 * its input while a remote one rolls its wheel meshes; each fixed step goes through PhysicsStep,
 * whose parts hand speed, grip, gear and pitch on through fields, so their order matters.
 * CrashBike stops that step and waits for the bike to rest, and ResetBike brings it back at a
 * respawn point.
 */
#include "Scripts/Zelvarra/Bike/ZelController.h"

#include <cmath>

#include "Scripts/DesafioTwin/DesafioTwin.h"
#include "Scripts/GameData/GameData.h"
#include "Scripts/InputHUB/InputData.h"
#include "Scripts/Zelvarra/Bike/ZelFX.h"
#include "Scripts/Zelvarra/Player/ZelPlayer.h"
#include "Scripts/Zelvarra/UI/FallManager.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Contact.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"

namespace Zelvarra {

using zel::Clamp;
using zel::Clamp01;
using zel::ForceMode;
using zel::kUp;
using zel::Quat;
using zel::Vec3;

namespace {

void SetBodyKinematic(zel::RigidBody* b, bool on) {
  if (b) b->SetKinematic(on);
}

void ClearVelocities(zel::RigidBody* b) {
  if (!b) return;
  b->SetVelocity(Vec3(0.0f));
  b->SetAngularVelocity(Vec3(0.0f));
}

// Half the height of the mesh's world bounds, which for an upright wheel is its radius. The 0 for
// a missing mesh makes SpinRemoteWheels leave that wheel unturned.
float HalfHeightOfMesh(zel::Node* n) {
  if (!n) return 0.0f;
  auto* r = n->GetComponent<zel::MeshRenderer>();
  if (!r) return 0.0f;
  return r->WorldBounds().Size().y * 0.5f;
}

}  // namespace

void ZelController::CheckFields(zel::FieldReader& r) const {
  r.Within("weight", weight, 1.0f, 5000.0f);
  r.Within("maxspeed", maxspeed, 1.0f, 1000.0f);
  // None of these may be negative: a negative brakePower, for one, would make the braking push in
  // DriveAndBrake speed the bike up.
  for (auto [name, v] : {std::pair{"torque", torque}, std::pair{"brakePower", brakePower},
                         std::pair{"wbrakePower", wbrakePower}, std::pair{"balanceForce", balanceForce},
                         std::pair{"wheeliePowerB", wheeliePowerB}, std::pair{"wheelieDrag", wheelieDrag}})
    r.Within(name, v, 0.0f, 1e5f);
  r.Within("reverseSpeed", reverseSpeed, 0.0f, 100.0f);
  r.Within("gearcount", gearcount, 1, kMaxGears);
  r.Within("scrapeAngle", scrapeAngle, 0.0f, 180.0f);
  r.Within("fallAngle", fallAngle, 0.0f, 180.0f);
}

void ZelController::OnCreate() {
  t = node();
  // UpdateGripAndEngine works out the grips afresh from these copies each step; scaling the live
  // values instead would pile up from step to step.
  fwgrip_def = fwgrip;
  rwgrip_def = rwgrip;
  if (pivothandle) handleLocPos = pivothandle->LocalPosition();
  // The distance from bar to front wheel at rest, against which CompressFork measures the fork's
  // travel.
  if (handlemesh && tfw) distWheelHandle = glm::distance(handlemesh->Position(), tfw->Position());
  if (gearcount < 1) {
    // The gear table is read every step; a bike without gears is a broken template.
    zel::Log::Error("Moto com gearcount < 1 em " + node()->Path() + "; usando 1");
    gearcount = 1;
  }
  gears = BuildGearTable(gearcount, maxspeed);
}

void ZelController::OnStart() {
  // The physics step uses these nodes without checking them, so a bike that lacks one is switched
  // off here.
  if (!tfw || !trw || !tchassis || !fwmesh || !handlemesh || !pivothandle) {
    zel::Log::Error("Moto incompleta (tfw, trw, tchassis, fwmesh, handlemesh, pivothandle) em " + node()->Path());
    SetEnabled(false);
    return;
  }
  rb = node()->GetComponent<zel::RigidBody>();
  bikeFX = node()->GetComponent<ZelFX>();
  fwrb = tfw->GetComponent<zel::RigidBody>();
  rwrb = trw->GetComponent<zel::RigidBody>();
  auto* fwSphere = tfw->GetComponent<zel::SphereCollider>();
  auto* rwSphere = trw->GetComponent<zel::SphereCollider>();
  fwjoint = tfw->GetComponent<zel::HingeJoint>();
  rwjoint = trw->GetComponent<zel::HingeJoint>();
  // The rear wheel needs a child because its first one is taken as the wheel mesh below.
  if (!rb || !fwrb || !rwrb || !fwSphere || !rwSphere || !fwjoint || !rwjoint || trw->ChildCount() == 0) {
    zel::Log::Error("Moto sem corpos, colisores ou juntas das rodas em " + node()->Path());
    SetEnabled(false);
    return;
  }
  rb->maxAngularVelocity = 10.0f;
  // A wheel must be able to spin far faster than the frame: with a radius of 0.3 m it already
  // needs 100 rad/s to roll at 30 m/s.
  fwrb->maxAngularVelocity = 300.0f;
  fwrb->solverIterations = 20;
  fwheelRadius = fwSphere->radius;
  rwrb->maxAngularVelocity = 300.0f;
  rwrb->solverIterations = 20;
  rwmesh = rwrb->node()->Child(0);
  // Starting from the present positions keeps the first SpinRemoteWheels from reading the whole
  // distance from the origin as travel.
  fwlastpos = fwmesh->Position();
  rwlastpos = rwmesh->Position();
  fwradius = HalfHeightOfMesh(fwmesh);
  rwradius = HalfHeightOfMesh(rwmesh);
  rwheelRadius = rwSphere->radius;
  // The frame's capsule and the wheel spheres would otherwise push each other apart wherever they
  // overlap.
  if (auto* capsule = node()->GetComponent<zel::CapsuleCollider>()) {
    auto& world = engine().GetSystem<zel::PhysicsWorld>();
    world.IgnoreCollision(capsule, fwSphere);
    world.IgnoreCollision(capsule, rwSphere);
  }
  if (fwjoint->connectedBody) fwjoint->connectedBody->solverIterations = 20;
  if (rwjoint->connectedBody) rwjoint->connectedBody->solverIterations = 20;
  rb->solverVelocityIterations = 10;

  // The bar turns about a pivot at its own rest pose, so its local rotation is the steer alone.
  zel::Node* pivot = engine().CreateNode("handle_pivot", handlemesh);
  pivot->SetLocalPosition(Vec3(0.0f));
  pivot->SetLocalRotation(Quat(1, 0, 0, 0));
  // The pivot took the bar's pose as its child; it has to move up to the bar's parent before the
  // bar goes under it, or each would be the other's parent.
  pivot->SetParent(handlemesh->parent(), true);
  handlemesh->SetParent(pivot, true);
}

void ZelController::OnUpdate() {
  if (crashed) return;
  if (localplayer) {
    UpdateLocalInputs(time().deltaTime);
  } else {
    SpinRemoteWheels();
  }
}

void ZelController::UpdateLocalInputs(float dt) {
  if (!inputdata) return;
  in_steering = inputdata->steering;
  in_revving = inputdata->revving;
  in_wheelie = inputdata->wheelie;
  // Only the throttle is ramped; steering, revving and the wheelie request act as given. Below 0
  // it means brake or reverse.
  smtThrottle = RampThrottle(smtThrottle, inputdata->throttle, dt);
  in_acceleration = smtThrottle;
}

// Rolls the meshes by the distance covered since the last frame divided by the radius: 0.15 m on a
// 0.3 m wheel is 0.5 rad, about 29 degrees. The front wheel's movement along its heading decides
// the direction for both wheels.
void ZelController::SpinRemoteWheels() {
  if (!fwmesh || !rwmesh) return;
  Vec3 r = zel::Normalise(zel::Project(fwmesh->Right(), kUp));
  Vec3 f = glm::cross(r, kUp);
  Vec3 d = fwmesh->Position() - fwlastpos;
  float s = glm::dot(f, d) >= 0.0f ? 1.0f : -1.0f;
  if (fwradius > 0.0f) fwmesh->RotateAround(zel::kRight, s * glm::length(d) / fwradius * zel::kRad2Deg, true);
  fwlastpos = fwmesh->Position();
  Vec3 d2 = rwmesh->Position() - rwlastpos;
  if (rwradius > 0.0f) rwmesh->RotateAround(zel::kRight, s * glm::length(d2) / rwradius * zel::kRad2Deg, true);
  rwlastpos = rwmesh->Position();
}

// While the wait lasts currentGear is 0, which makes DriveAndBrake give the rear wheel no torque.
// Setting changeGear again lets ShiftGears engage the chosen gear.
zel::Routine ZelController::ChangeCurrentGear() {
  changeGear = false;
  currentGear = 0;
  co_await gearWait;
  changeGear = true;
}

void ZelController::OnFixedUpdate() {
  if (!rb) return;
  // A bike that was light when it became the local one gets its full physics back before the step.
  if (!localplayer) ChooseRemoteDetail();
  else if (light_) SetLightPhysics(false);
  // Counted once per step, ahead of the probes, so the probes of one step agree on whether to cast
  // or reuse.
  ++probeStep_;
  PhysicsStep(time().deltaTime);
}

// Looks for ground straight below the wheel's centre. With light physics odd steps return the
// slot's stored answer, which comes from an earlier step. Each caller needs its own slot, since
// the wheels and ray lengths differ.
bool ZelController::GroundProbe(zel::Node* wheel, float length, int slot) {
  bool& hit = probeHit_[slot];
  if (light_ && (probeStep_ & 1u)) return hit;
  hit = engine().GetSystem<zel::PhysicsWorld>().Raycast(wheel->Position(), Vec3(0, -1, 0), length, kProbeLayers);
  return hit;
}

void ZelController::ChooseRemoteDetail() {
  // Set to 25, the countdown lets 25 steps pass and measures the distance again on the 26th.
  if (detailCountdown_-- > 0) return;
  detailCountdown_ = 25;
  const zel::Node* viewer = nullptr;
  if (auto* rs = engine().FindSystem<zel::RenderSystem>(); rs && rs->MainCamera()) viewer = rs->MainCamera()->node();
  if (!viewer)
    if (auto* audio = engine().FindSystem<zel::AudioSystem>(); audio && audio->listener()) viewer = audio->listener()->node();
  // With neither camera nor listener the bike counts as just beyond the far limit and goes light.
  const float d = viewer ? glm::distance(viewer->Position(), t->Position()) : kFarRemote + 1.0f;
  // Between the two distances the present state stays, so a bike riding near one limit does not
  // switch back and forth.
  if (!light_ && d > kFarRemote) SetLightPhysics(true);
  else if (light_ && d < kNearRemote) SetLightPhysics(false);
}

void ZelController::SetLightPhysics(bool light) {
  // Far off, a softer hinge shows as nothing; the island's solver runs half the iterations.
  light_ = light;
  // The 20 must match what OnStart sets, or a bike coming near again would not return to its first
  // stiffness.
  const int n = light ? engine().GetSystem<zel::PhysicsWorld>().solverIterations() : 20;
  fwrb->solverIterations = n;
  rwrb->solverIterations = n;
  if (fwjoint->connectedBody) fwjoint->connectedBody->solverIterations = n;
  if (rwjoint->connectedBody) rwjoint->connectedBody->solverIterations = n;
}

void ZelController::PhysicsStep(float dt) {
  if (crashed) return;
  // A wheelie in progress keeps the request on until the nose is below level.
  if (onWheelie) in_wheelie = true;
  // The size of a negative throttle, 0 to 1: an input of -0.4 brakes with 0.4.
  const float brake = in_acceleration > 0.0f ? 0.0f : std::min(-in_acceleration, 1.0f);
  // TurnHandlebar multiplies by this, so the bar swings over to the other side gradually in a
  // wheelie. Starting from 1 it passes 0 after about 0.35 s.
  wheelieDir = zel::Lerp(wheelieDir, in_wheelie ? -1.0f : 1.0f, 2.0f * dt);
  CompressFork();
  // Taken in the wheel's own axes, so x is the spin about the axle however the bike leans; below 0
  // the wheel turns backward.
  const float omegaR = trw->InverseTransformDirection(rwrb->angularVelocity()).x;
  MeasureSpeed();
  // Full speed in m/s, never negative and with any sideways or vertical motion included, unlike
  // the signed bikeSpeed in km/h.
  const float V = glm::length(rb->velocity());
  UpdateGripAndEngine(dt);
  const Vec3 hC = zel::Heading(tchassis->Right());
  if (hC == Vec3(0.0f)) {
    // Lying on its side the frame has no heading to steer or lean about.
    CheckStuck(dt);
    return;
  }
  const float steer = AimFrontWheel(hC, V);
  ShiftGears();
  DriveAndBrake(V, brake, omegaR, dt);
  TurnHandlebar(steer);
  // Must come before the lean target, RearContact and the wheelie torques, which use the factors
  // it sets. It may crash the bike, and the rest of this step still runs then.
  const float k90 = MeasurePitch();
  leanAngle = LeanTargetFor(leanCurve.Evaluate(in_steering), bikeSpeed, wheelieMod45);
  FrontSideGrip();
  RearContact(k90);
  // onWheelie is still the previous step's answer here, since UpdateWheelieState runs later. The
  // torque lifts the nose and, as an acceleration, does not depend on the bike's mass.
  if (onWheelie) rb->AddTorque(-t->Right() * (wheelieMod3060 * balanceForce), ForceMode::Acceleration);
  WheelieDrive(V, brake, steer);
  Lean(hC);
  UpdateWheelieState();
  CheckStuck(dt);
}

void ZelController::CompressFork() {
  // Positive when the wheel has come closer to the bar: 0.80 m at rest and 0.75 m now give 0.05.
  // Only the height changes; the other two coordinates keep their rest values.
  handleLocPos.y = distWheelHandle - glm::distance(handlemesh->Position(), tfw->Position());
  pivothandle->SetLocalPosition(handleLocPos);
}

void ZelController::MeasureSpeed() {
  const Vec3 hR = zel::Heading(t->Right());
  // Only motion along the level heading counts, so sliding sideways or falling adds nothing and
  // rolling backward is negative; 10 m/s forward is 36 km/h.
  speedKmh = bikeSpeed = 3.6f * glm::dot(hR, rb->velocity());
  speedMod40 = Clamp01(bikeSpeed / 40.0f);
}

void ZelController::UpdateGripAndEngine(float dt) {
  fwgrip = GripForSpeed(fwgrip_def, bikeSpeed);
  rwgrip = GripForSpeed(rwgrip_def, bikeSpeed);
  visualGear = VisualGearFor(gears, bikeSpeed);
  // The report carries the gear the previous step chose.
  if (localplayer && gamedata) gamedata->UpdateSpeed(bikeSpeed, currGear);
  baseRPM = BaseRpmFor(bikeSpeed, gears[static_cast<size_t>(visualGear)]);
  // The rate limit spreads the jump in baseRPM at a change of visual gear; a full swing from 0 to
  // 1 takes a quarter of a second.
  rpmN = Clamp01(zel::MoveTowards(rpmN, baseRPM, 4.0f * dt));
}

float ZelController::AimFrontWheel(const Vec3& hC, float V) {
  // The front wheel body stays upright and never spins about its axle: it only points.
  const float steer = steerAngle.Evaluate(V);
  const float delta = in_steering * steer;
  tfw->SetRotation(zel::AngleAxis(delta, kUp) * zel::LookRotation(hC, kUp));
  fwjoint->SetAxis(Vec3(1, 0, 0));
  rb->SetCenterOfMass(centerOfMassOffset);
  // The angle is returned without the rider's input, because TurnHandlebar and WheelieDrive
  // multiply by in_steering themselves.
  return steer;
}

void ZelController::ShiftGears() {
  // Rolling backward counts as 0, so the gear choice never sees a negative share of the top speed.
  const float frac = maxspeed == 0.0f ? 0.0f : Clamp(bikeSpeed / maxspeed, 0.0f, 1.0f);
  currGear = GearFor(frac, gearcount);
  if (currGear != prevGear) StartRoutine(ChangeCurrentGear());
  prevGear = currGear;
  // During a shift changeGear is false and currentGear keeps its 0; afterwards it takes the gear
  // chosen in this step.
  if (changeGear) currentGear = currGear;
}

void ZelController::DriveAndBrake(float V, float brake, float omegaR, float dt) {
  gearRatio = GearRatioFor(V, gearcount, currGear);
  const float D = DriveFactor(bikeSpeed, maxspeed);
  if (in_acceleration > 0.0f) {
    // A shift in progress cuts the wheel's torque but not the frame's push.
    const float e = currentGear >= 1 ? 1.0f : 0.0f;
    rwrb->AddTorque(t->Right() * (D * in_acceleration * torque * e));
    rb->AddForce(tchassis->Forward() * (D * acelcv.Evaluate(gearRatio)));
  }
  // Stops both braking pushes below once the rear wheel turns backward, so they do not work
  // against the reverse push.
  isReversing = omegaR < 0.0f;
  if (V < reverseSpeed && in_acceleration < 0.0f)
    rb->AddForce(-t->Forward() * (0.5f * acelcv.Evaluate(in_acceleration)));
  // Coasting drag at a fifth of the brake's strength, scaled by gearRatio. With brakePower 10,
  // gearRatio 1 and a step of 0.02 s it takes 0.04 m/s per step.
  if (in_acceleration == 0.0f && !in_wheelie && !isReversing)
    rb->AddForce(-zel::Normalise(rb->velocity()) * (dt * gearRatio * brakePower * 0.2f), ForceMode::VelocityChange);
  if (in_acceleration < 0.0f && !isReversing)
    rb->AddForce(-zel::Normalise(rb->velocity()) * (brake * brakePower * dt), ForceMode::VelocityChange);
}

void ZelController::TurnHandlebar(float steer) {
  const float m = onWheelie ? 1.2f : 1.0f;
  // With half steering, a 20 degree limit and wheelieDir at -1 in a wheelie, the bar turns 1.2 x
  // 0.5 x -1 x 20 = -12 degrees.
  const float psi = m * in_steering * wheelieDir * steer;
  handlemesh->SetLocalRotation(BarRotation(animationSteer, psi));
  // The front wheel mesh shows the rear wheel's physical spin.
  if (localplayer) fwmesh->SetLocalRotation(trw->LocalRotation());
}

// The pitch is the angle from the level heading to the frame's forward axis, positive with the
// nose up. Levelling the right axis first keeps the lean out of it.
float ZelController::MeasurePitch() {
  const Vec3 cr = zel::Normalise(zel::Project(tchassis->Right(), kUp));
  const Vec3 hC2 = zel::Normalise(glm::cross(cr, kUp));
  const float p = zel::SignedAngle(tchassis->Forward(), hC2, cr);
  if (p > 50.0f) {
    if (bikeFX) bikeFX->FXRabeta(scrapeAngle < p && p < fallAngle);
    // Reaching fallAngle is a fall, and so is a nose above 50 degrees at under 1 km/h. When both
    // hold, the second call does nothing because the bike is already crashed.
    if (p >= fallAngle) CrashBike();
    if (bikeSpeed < 1.0f) CrashBike();
  }
  // A small loss per step adds up: at 50 steps a second it is about 5 percent of the speed each
  // second.
  if (p > 10.0f) rb->SetVelocity(rb->velocity() * 0.999f);
  wheelieAngle = p;
  const WheelieFactors wf = WheelieFactorsFor(p);
  wheelieMod45 = wf.mod45;
  wheelieMod3060 = wf.mod3060;
  wheelieMod4590 = wf.mod4590;
  // Past vertical the heading turns toward the direction of travel.
  const Vec3 vh = zel::Normalise(zel::Project(rb->velocity(), kUp));
  const float s = zel::SignedAngle(hC2, vh, kUp);
  rb->AddTorque(kUp * (wf.k90 * s * 50.0f));
  return wf.k90;
}

void ZelController::FrontSideGrip() {
  if (!GroundProbe(tfw, 1.4f * fwheelRadius, 0)) return;
  // The frame's sideways speed at the front wheel, in the wheel's steered axes. The force opposes
  // it, 80 for a slip of 2 m/s, and stops growing at 400 from 10 m/s on.
  const float lx = tfw->InverseTransformDirection(rb->GetPointVelocity(fwrb->position())).x;
  fwrb->AddRelativeForce(Vec3(-40.0f * Clamp(lx, -10.0f, 10.0f), 0.0f, 0.0f));
}

void ZelController::RearContact(float k90) {
  if (!GroundProbe(trw, 1.4f * rwheelRadius, 1)) {
    // Rear wheel in the air: yaw and roll rates and sideways drift cut to a tenth, pitch free.
    Vec3 w = t->InverseTransformDirection(rb->angularVelocity());
    rb->SetAngularVelocity(t->TransformDirection(Vec3(w.x, 0.1f * w.y, 0.1f * w.z)));
    Vec3 bv = t->InverseTransformDirection(rb->velocity());
    rb->SetVelocity(t->TransformDirection(Vec3(0.1f * bv.x, bv.y, bv.z)));
    return;
  }
  const Vec3 rwPos = rwrb->position();
  const float lx = trw->InverseTransformDirection(rb->GetPointVelocity(rwPos)).x;
  // Applied at the wheel and not at the centre of mass, so stopping the slide also turns the
  // frame.
  rb->AddForceAtPosition(t->Right() * (-80.0f * Clamp(lx, -10.0f, 10.0f)), rwPos);
  // The share of sideways wheel speed kept each step: grips adding up to 1.25 keep 0.8, and a
  // positive sum of 1 or less keeps it all.
  const float gF = Clamp01(1.0f / (fwgrip.x + fwgrip.y));
  if (k90 < 0.9f) {
    Vec3 v = tfw->InverseTransformDirection(fwrb->velocity());
    v.x *= gF;
    fwrb->SetVelocity(tfw->TransformDirection(v));
    // Bends the path itself toward the steering, by at most 0.1 degree per step at full input, or
    // 5 degrees a second at 50 steps.
    rb->SetVelocity(zel::AngleAxis(0.1f * in_steering, kUp) * rb->velocity());
  }
  const float gR = Clamp01(1.0f / (rwgrip.x + rwgrip.y));
  Vec3 v = trw->InverseTransformDirection(rwrb->velocity());
  v.x *= gR;
  rwrb->SetVelocity(trw->TransformDirection(v));
  // Yaw rate and sideways drift drop to a tenth per step, while the roll rate stays, unlike in the
  // air. A wheelie is left out, or its turning would be damped away as well.
  if (std::fabs(in_steering) < 0.05f && !in_wheelie) {
    // Straight-line hold.
    Vec3 w = t->InverseTransformDirection(rb->angularVelocity());
    rb->SetAngularVelocity(t->TransformDirection(Vec3(w.x, 0.1f * w.y, w.z)));
    Vec3 bv = t->InverseTransformDirection(rb->velocity());
    rb->SetVelocity(t->TransformDirection(Vec3(0.1f * bv.x, bv.y, bv.z)));
  }
}

void ZelController::Lean(const Vec3& hC) {
  // Imposed on the root node about the frame's heading through the rear wheel, not by torque.
  const Vec3 u = zel::Normalise(zel::Project(kUp, tchassis->Right()));
  const float roll = zel::SignedAngle(kUp, u, hC);
  // Turns only by what is lacking: a target of 20 degrees with 15 already there rotates the bike
  // by 5. Going about the rear wheel's centre keeps that wheel in place.
  const Quat q = zel::AngleAxis(leanAngle - roll, hC);
  const Vec3 pivot = rwrb->position();
  t->SetPositionAndRotation(pivot + q * (t->Position() - pivot), glm::normalize(q * t->Rotation()));
}

void ZelController::UpdateWheelieState() {
  const Vec3 c = glm::cross(kUp, t->Right());
  // Level reads -90 here, a nose 30 degrees up -60 and a nose 3 degrees down -93.
  const float q = zel::SignedAngle(t->Up(), c, t->Right());
  if (q > -95.0f && in_wheelie) onWheelie = true;
  // Comes after the start test and wins between -95 and -90. The request is cleared too, because
  // PhysicsStep would otherwise have kept it on through onWheelie.
  if (q < -90.0f) {
    onWheelie = false;
    in_wheelie = false;
  }
  // The challenge hears of changes only, not of every step spent in a wheelie.
  if (onWheelie != lastWheelie) {
    lastWheelie = onWheelie;
    if (localplayer && DesafioTwin::instance) {
      if (onWheelie) DesafioTwin::instance->OnWheelie();
      else DesafioTwin::instance->OffWheelie();
    }
  }
}

void ZelController::WheelieDrive(float V, float brake, float steer) {
  (void)V;
  // The wheelie's drag holds whether the throttle is open, closed or braking: the nose moves at
  // a pace set by the torques on it, up under power and down when let go, and a let-go nose
  // keeps no momentum to carry it over or slam it down faster than a rider can answer.
  rb->angularDrag = in_wheelie ? wheelieDrag : 0.2f;
  if (!in_wheelie) return;
  if (in_acceleration < 0.0f) {
    // Brings the nose down. The last factor fades the torque out between 2 and 1 km/h, so at 1.5
    // km/h half is left and a stopped bike gets none.
    rb->AddTorque(t->Right() * (wheelieMod4590 * wbrakePower * brake * Clamp01(bikeSpeed - 1.0f)),
                  ForceMode::Acceleration);
  } else if (in_acceleration > 0.0f && bikeSpeed > 5.0f) {
    const float f = maxspeed == 0.0f ? 0.0f : Clamp01(speedKmh / maxspeed);
    // The speed part falls from 1 at standstill to 0.5 at top speed, so at half of maxspeed it is
    // 0.75.
    wheeliePowerA = (0.5f + 0.5f * (1.0f - f)) * in_acceleration * wheeliePowerB *
                    WheeliePitchShare(wheeliePitchCurve, wheelieAngle);
    // Doubled while the front wheel is still close to the ground, to get the nose off it.
    if (GroundProbe(tfw, 1.2f * fwheelRadius, 2)) wheeliePowerA = 2.0f * wheeliePowerA;
    rb->AddTorque(-t->Right() * wheeliePowerA, ForceMode::Acceleration);
    rb->AddTorque(kUp * (in_steering * steer), ForceMode::Acceleration);
    rb->SetVelocity(zel::AngleAxis(0.1f * in_steering, kUp) * rb->velocity());
  }
}

bool ZelController::IsStuck() const {
  // On its side the frame's right axis points up or down; upside down its up axis does. Neither
  // happens in a ride: the lean keeps the right axis level and a wheelie falls before 90.
  const bool onSide = std::fabs(tchassis->Right().y) > kStuckSideways;
  const bool upsideDown = tchassis->Up().y < 0.0f;
  // Also true for a moment when pulling away, which is why CheckStuck wants the state to last.
  const bool pinned = in_acceleration > 0.5f && std::fabs(bikeSpeed) < kWalkingKmh;
  return onSide || upsideDown || pinned;
}

void ZelController::CheckStuck(float dt) {
  // A bike that cannot ride on counts as crashed, so the fall screen offers the way out.
  stuckTime = IsStuck() ? stuckTime + dt : 0.0f;
  if (stuckTime >= kStuckSeconds) {
    stuckTime = 0.0f;
    CrashBike();
  }
}

void ZelController::OnContact(const zel::Contact& contact) {
  // Only the main body's colliders count; the wheels are bodies of their own.
  if (!rb || contact.thisBody != rb) return;
  // Compared with the squared impulse, so the limits are about 28 and 89 in impulse. Above 60
  // degrees a much lighter knock is enough.
  const float limit = wheelieAngle > 60.0f ? 800.0f : 8000.0f;
  if (glm::dot(contact.impulse, contact.impulse) <= limit) return;
  // With a wheelie on or asked for, a hard hit is a crash at any speed; otherwise only above 50
  // km/h.
  if (in_wheelie) {
    CrashBike();
  } else if (speedKmh > 50.0f) {
    CrashBike();
  }
}

void ZelController::CrashBike() {
  // Only the local bike decides its own crash, and once: a second call would start another wait
  // for the fall screen.
  if (!localplayer || crashed) return;
  crashed = true;
  if (player) player->SwitchAnimRagdoll(true);
  ChangeColliders(false, true);
  if (FallManager::Instance) FallManager::Instance->DisableControls(this);
  StartRoutine(WaitBikeStop());
}

void ZelController::ChangeColliders(bool norm, bool rag) {
  for (zel::Collider* c : normalCol)
    if (c) c->SetEnabled(norm);
  if (ragbikecol) ragbikecol->SetActive(rag);
}

zel::Routine ZelController::WaitBikeStop() {
  float waited = 0.0f;
  while (true) {
    if (waited >= 6.0f) break;
    // Below 1 m/s the whole time limit is added at once, so the loop ends at its next check; a
    // bike that keeps sliding ends it after 6 seconds.
    if (glm::length(rb->velocity()) < 1.0f) waited += 6.0f;
    waited += time().deltaTime;
    co_await zel::NextFrame();
  }
  // The physics step no longer runs to switch the scrape effect off, so it is done here.
  if (bikeFX) bikeFX->FXRabeta(false);
  if (FallManager::Instance) FallManager::Instance->ShowFallScreen(this);
}

void ZelController::ResetBike(bool startpoint) {
  if (!gamedata) return;
  // The respawn is the one closest to this point: near the world's origin for a fresh start,
  // otherwise near the bike.
  const Vec3 p = startpoint ? Vec3(0, 1, 0) : t->Position();
  const RespawnInfo r = gamedata->GetClosestRespawn(p);
  StartRoutine(ResetingBike(r.point, r.dir));
}

zel::Routine ZelController::ResetingBike(Vec3 position, Quat rotation) {
  zel::RigidBody* jointBodies[2] = {fwjoint ? fwjoint->node()->GetComponent<zel::RigidBody>() : nullptr,
                                    rwjoint ? rwjoint->node()->GetComponent<zel::RigidBody>() : nullptr};
  // The bodies are kinematic during the move, so forces and joints do not pull on them while the
  // bike jumps to its new place.
  SetBodyKinematic(rb, true);
  SetBodyKinematic(rwrb, true);
  SetBodyKinematic(fwrb, true);
  for (auto* b : jointBodies) SetBodyKinematic(b, true);
  co_await zel::NextFrame();
  co_await zel::EndOfFrame();
  co_await zel::NextFrame();
  t->SetPositionAndRotation(position, rotation);
  for (zel::RigidBody* b : {rb, rwrb, fwrb, jointBodies[0], jointBodies[1]}) {
    SetBodyKinematic(b, false);
    // The bodies come back at rest, whatever the physics layer kept across the switch.
    ClearVelocities(b);
  }
  // Cleared after the bodies are free and at rest again, since this is what lets a crashed bike's
  // input and physics step resume.
  crashed = false;
  stuckTime = 0.0f;
  if (bikeFX) bikeFX->FXRabeta(false);
  ChangeColliders(true, false);
  if (player) player->SwitchAnimRagdoll(false);
}

}  // namespace Zelvarra
