#include "app/RideDirector.h"

#include <cstdio>

#include "Scripts/Cameras/CameraManager.h"
#include "Scripts/InputHUB/InputData.h"
#include "Scripts/Multiplayer/New/LocalRideSpawner.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "Scripts/Zelvarra/Player/ZelPlayer.h"
#include "Scripts/Zelvarra/UI/FallManager.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"

namespace zelapp {

namespace {

using Zelvarra::FallManager;

bool RiderOffBike(const Zelvarra::ZelPlayer* rider) {
  if (!rider) return false;
  for (const zel::Node* m : rider->playermesh)
    if (m && !m->ActiveSelf()) return true;
  return false;
}

bool FallScreenShown() {
  FallManager* fm = FallManager::Instance;
  return fm && fm->fallUI && fm->fallUI->ActiveInHierarchy();
}

}  // namespace

Zelvarra::ZelController* RideDirector::Bike() const { return spawner ? spawner->moto : nullptr; }

void RideDirector::OnUpdate() {
  Zelvarra::ZelController* bike = Bike();
  if (!bike) return;
  const float now = time().time;
  if (firstPerson && !viewSet_ && Zelvarra::CameraManager::instance) {
    if (!Zelvarra::CameraManager::instance->IsFPV()) Zelvarra::CameraManager::instance->ChangeCamera();
    viewSet_ = true;
  }

  Zelvarra::InputData* in = bike->inputdata;
  if (usePilot && in && !bike->crashed) {
    if (crashAt >= 0 && now >= crashAt) {
      // Full power with the front up and no brake: the bike goes over backwards.
      in->throttle = 1.0f;
      in->wheelie = true;
      in->steering = 0.0f;
      in->revving = 0.0f;
    } else {
      pilot.Drive(*bike, *in, time().deltaTime);
    }
    // Pressed as the trick button is, again every quarter second until the rider takes it: the
    // rider decides what a press does at the bike's pitch, and drops one too early.
    const Zelvarra::ZelPlayer* rider = spawner->zelplayer;
    if (trickAt >= 0 && now >= trickAt && bike->onWheelie && rider) {
      if (rider->state == Zelvarra::AnimState::TrickA || rider->state == Zelvarra::AnimState::TrickB) {
        trickAt = -1.0f;
      } else if (!in->doTrick && now - lastTrickPress_ >= 0.25f) {
        in->doTrick = true;
        lastTrickPress_ = now;
        if (report && !trickPressed_) std::printf("trick pressed from t=%.2fs: pitch=%.1f\n", now, bike->wheelieAngle);
        trickPressed_ = true;
      }
    }
  }
  if (const Zelvarra::ZelPlayer* rider = spawner->zelplayer; rider && report) {
    if (trickPressed_ && rider->state != lastState_)
      std::printf("rider state at t=%.2fs: %s\n", now, std::string(Zelvarra::AnimStateName(rider->state)).c_str());
    lastState_ = rider->state;
  }

  FallManager* fm = FallManager::Instance;
  if (bike->crashed && !wasCrashed_) {
    crashAt = -1.0f;  // one crash on purpose
    if (report)
      std::printf("crash at t=%.2fs: rider on ragdoll=%s, controls hidden=%s\n", now,
                  RiderOffBike(spawner->zelplayer) ? "yes" : "no",
                  fm && fm->controlsUI && fm->controlsUI->alpha == 0.0f && !fm->controlsUI->interactable ? "yes"
                                                                                                      : "no");
  }
  if (!bike->crashed && wasCrashed_ && report) {
    const zel::Vec3 p = bike->node()->Position();
    std::printf("riding again at t=%.2fs from (%.2f, %.2f, %.2f)\n", now, p.x, p.y, p.z);
  }
  wasCrashed_ = bike->crashed;

  const bool shown = FallScreenShown();
  if (shown && !fallShown_) {
    fallShownAt_ = now;
    resetPressed_ = false;
    if (report) std::printf("fall screen at t=%.2fs: hearts=%d\n", now, fm ? fm->fallcount : -1);
  }
  fallShown_ = shown;
  // Once per showing: at zero hearts the screen stays, and pressing (and saying so) every frame helps nobody.
  if (shown && !resetPressed_ && autoReset >= 0 && now - fallShownAt_ >= autoReset && fm && fm->resetButton) {
    resetPressed_ = true;
    if (report && bike->gamedata && bike->gamedata->respawns() && !bike->gamedata->respawns()->empty()) {
      const zel::Vec3 p = bike->node()->Position();
      const zel::Vec3 r = bike->gamedata->GetClosestRespawn(p).point;
      std::printf("reset pressed at t=%.2fs: bike at (%.2f, %.2f, %.2f), nearest respawn (%.2f, %.2f, %.2f)\n", now,
                  p.x, p.y, p.z, r.x, r.y, r.z);
    }
    fm->resetButton->Click();
    fallShown_ = FallScreenShown();
    if (report) std::printf("after reset: hearts=%d, fall screen=%s\n", fm->fallcount, fallShown_ ? "shown" : "hidden");
  }
}

void RideDirector::PrintStatus() const {
  const Zelvarra::ZelController* bike = Bike();
  FallManager* fm = FallManager::Instance;
  if (!bike) {
    std::printf("t=%2.0fs no bike\n", time().time);
    return;
  }
  std::printf("t=%2.0fs speed=%5.1f km/h gear=%d pitch=%5.1f crashed=%s hearts=%d\n", time().time, bike->speedKmh,
              bike->visualGear + 1, bike->wheelieAngle, bike->crashed ? "yes" : "no", fm ? fm->fallcount : -1);
}

}  // namespace zelapp
