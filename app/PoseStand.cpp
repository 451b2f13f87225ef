#include "app/PoseStand.h"

#include "app/ExitCode.h"

#include <cstdio>
#include <cstdlib>

#include "Scripts/Multiplayer/New/LocalServer.h"
#include "Scripts/Multiplayer/New/NetPlayer.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "Scripts/Zelvarra/Player/ZelPlayer.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"

namespace zelapp {

namespace {

using Zelvarra::AnimState;

// The pitch each state is usually seen at: level, a held wheelie, trick A's stand-up angle,
// trick B well past its entry.
float UsualPitch(AnimState s) {
  switch (s) {
    case AnimState::wheelie:
    case AnimState::wheelieStanding: return 35.0f;
    case AnimState::TrickA: return 55.0f;
    case AnimState::TrickB: return 70.0f;
    default: return 0.0f;
  }
}

class PoseStand : public zel::Behaviour {
 public:
  PoseStandOptions options;
  int state = 0;

  void OnUpdate() override {
    if (done_) {
      Hold();
      return;
    }
    auto* local = Zelvarra::LocalServer::LocalPlayer(engine());
    if (!local || !local->moto || !local->zelplayer) return;
    bike_ = local->moto;
    rider_ = local->zelplayer;
    done_ = true;
    // The rider's authoring mode freezes the controller and the frame; the wheels are bodies of
    // their own and are held with it.
    rider_->EDITMODE = true;
    rider_->CheckSavedPose = true;
    rider_->AnimOnly = options.animOnly;
    rider_->overrideLean = options.lean;
    bike_->SetEnabled(false);
    for (zel::RigidBody* rb : bike_->node()->GetComponentsInChildren<zel::RigidBody>()) rb->SetKinematic(true);
    const float pitch = options.pitch >= 0 ? options.pitch : UsualPitch(static_cast<AnimState>(state));
    // Turned about the rear tyre's ground contact, as the bike stands in a wheelie.
    zel::Node* b = bike_->node();
    const zel::Vec3 contact =
        bike_->trw ? bike_->trw->Position() - zel::Vec3(0, bike_->rwheelRadius, 0) : b->Position();
    const zel::Quat q = zel::AngleAxis(pitch, -b->Right());
    b->SetPositionAndRotation(contact + q * (b->Position() - contact), q * b->Rotation());
    bike_->wheelieAngle = pitch;
    bike_->onWheelie = pitch > 0;
    if (state == static_cast<int>(AnimState::TrickA)) rider_->targetSitStanding = 1;
    rider_->SetNewState(state);
    pitch_ = pitch;
    PlaceCamera();
  }

 private:
  void Hold() {
    // Nothing may drag the frozen stand away (the ride scene's helpers write to the bike).
    if (bike_) bike_->bikeSpeed = 0;
    TurnBar();
    // One line once the rider has settled (the standing states swap in after their transition).
    if (!reported_ && (held_ += time().deltaTime) >= 1.0f) {
      reported_ = true;
      const std::string_view name = Zelvarra::AnimStateName(rider_->state);
      // How far each hand and foot is from its IK target, in cm: a limb that cannot reach shows here.
      auto gap = [&](const char* bone, zel::Node* target) {
        zel::Node* b = rider_->node()->FindDeep(bone);
        return b && target ? 100.0f * glm::distance(b->Position(), target->Position()) : -1.0f;
      };
      std::printf(
          "pose stand: state=%.*s pitch=%.1f gaps lhand=%.1f rhand=%.1f lfoot=%.1f rfoot=%.1f lhand-ground=%.1f\n",
          static_cast<int>(name.size()), name.data(), pitch_, gap("LeftHand", rider_->lhandtarget),
          gap("RightHand", rider_->rhandtarget), gap("LeftFoot", rider_->lfoottarget),
          gap("RightFoot", rider_->rfoottarget), HandAboveGround());
      std::fflush(stdout);
    }
  }

  // The frozen controller no longer turns the bar; with no steering input its step turns it
  // halfway to the rider's animated angle (trick B's 65 degrees), so the grips sit where they do
  // in a ride.
  void TurnBar() {
    if (!bike_ || !bike_->handlemesh) return;
    bike_->handlemesh->SetLocalRotation(Zelvarra::ZelController::BarRotation(bike_->animationSteer, 0.0f));
  }

  // Height of the left hand target above the ground under it, in cm (-1: no ground within 3 m).
  float HandAboveGround() {
    if (!rider_->lhandtarget) return -1.0f;
    zel::RaycastHit hit;
    const zel::Vec3 from = rider_->lhandtarget->Position() + zel::kUp;
    auto* world = engine().FindSystem<zel::PhysicsWorld>();
    if (!world || !world->Raycast(from, -zel::kUp, hit, 4.0f, rider_->levelmask)) return -1.0f;
    return 100.0f * (rider_->lhandtarget->Position().y - hit.point.y);
  }

  void PlaceCamera() {
    if (options.view == "chase" || !rider_->hips) return;
    zel::Node* b = bike_->node();
    // Level axes of the bike: the pitch must not tilt the view.
    const zel::Vec3 right = zel::Normalise(zel::Project(b->Right(), zel::kUp));
    const zel::Vec3 fwd = zel::Normalise(glm::cross(right, zel::kUp));
    const zel::Vec3 focus = rider_->hips->Position() + zel::Vec3(0, 0.05f, 0);
    zel::Vec3 from = -right;
    if (options.view == "right") from = right;
    if (options.view == "front") from = fwd;
    if (options.view == "rear") from = -fwd;
    zel::Node* cam = engine().CreateNode("PoseStandCamera");
    const zel::Vec3 eye = focus + from * 2.6f + zel::Vec3(0, 0.35f, 0);
    cam->SetPositionAndRotation(eye, zel::LookRotation(zel::Normalise(focus - eye)));
    auto* c = cam->AddComponent<zel::Camera>();
    c->fieldOfView = 50.0f;
    c->nearClipPlane = 0.05f;
    c->depth = 1000.0f;  // drawn last: the main camera
  }

  bool done_ = false;
  bool reported_ = false;
  float held_ = 0.0f, pitch_ = 0.0f;
  Zelvarra::ZelController* bike_ = nullptr;
  Zelvarra::ZelPlayer* rider_ = nullptr;
};

}  // namespace

int ParseAnimState(const std::string& s) {
  for (int i = 0; i < Zelvarra::kAnimStateCount; ++i)
    if (s == Zelvarra::AnimStateName(static_cast<AnimState>(i)) || s == std::to_string(i)) return i;
  return -1;
}

int StartPoseStand(zel::Engine& engine, const PoseStandOptions& o) {
  const int s = ParseAnimState(o.state);
  if (s < 0) {
    return Fail(ExitCode::Usage, "--state: no rider state " + o.state + " (0..7 or Idle .. TrickB)");
  }
  if (o.view != "left" && o.view != "right" && o.view != "front" && o.view != "rear" && o.view != "chase") {
    return Fail(ExitCode::Usage, "--view: no view " + o.view + " (left, right, front, rear or chase)");
  }
  // The ride comes through the loading screen, which goes when it is done.
  zel::Node* standNode = engine.CreateNode("PoseStand");
  engine.scenes().KeepAlive(standNode);
  auto* stand = standNode->AddComponent<PoseStand>();
  stand->options = o;
  stand->state = s;
  return 0;
}

}  // namespace zelapp
