/*
 * Stands in for the player during a ride and reports on it. Each update looks up the local player
 * again, deals with a failed bike first, then does the one-time setup, lets the pilot drive, and
 * compares the crash and fall screen states with those of the previous update to find the moments
 * to report or act on. Nothing past the setup runs until the player has a bike.
 */
#include "app/RideDirector.h"

#include <cstdio>

#include "Scripts/Cameras/CameraManager.h"
#include "Scripts/InputHUB/InputData.h"
#include "Scripts/InputHUB/InputHUB.h"
#include "Scripts/Multiplayer/New/LocalServer.h"
#include "Scripts/Multiplayer/New/NetPlayer.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "Scripts/Zelvarra/Player/ZelPlayer.h"
#include "Scripts/Zelvarra/UI/FallManager.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "app/ExitCode.h"
#include "app/RunStop.h"

namespace zelapp {

namespace {

using Zelvarra::FallManager;

// A line of text in the middle of the screen, above everything else.
void ShowMessage(zel::Engine& engine, const std::string& text) {
  zel::Node* root = engine.CreateNode("RideFailure");
  root->AddComponent<zel::UiRect>();
  root->AddComponent<zel::Canvas>()->sortOrder = 1000;
  zel::Node* panel = engine.CreateNode("Panel", root);
  auto* rect = panel->AddComponent<zel::UiRect>();
  rect->SetAnchors({0.1f, 0.4f}, {0.9f, 0.6f});
  rect->SetOffsets({0, 0}, {0, 0});
  panel->AddComponent<zel::UiImage>()->color = zel::Color(0.15f, 0.0f, 0.0f, 1.0f);
  zel::Node* label = engine.CreateNode("Text", panel);
  auto* lr = label->AddComponent<zel::UiRect>();
  lr->SetAnchors({0, 0}, {1, 1});
  lr->SetOffsets({20, 10}, {-20, -10});
  auto* t = label->AddComponent<zel::UiText>();
  t->text = text;
  t->fontSize = 40.0f;
  t->color = zel::Color(1, 1, 1, 1);
}

// One inactive mesh node is enough to count as off the bike. Null entries are skipped, and a
// missing rider counts as still on it.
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

Zelvarra::NetPlayer* RideDirector::LocalPlayer() const { return Zelvarra::LocalServer::LocalPlayer(engine()); }

// Null until the local player exists and has its moto.
Zelvarra::ZelController* RideDirector::Bike() const {
  Zelvarra::NetPlayer* p = LocalPlayer();
  return p ? p->moto.get() : nullptr;
}

// Runs on every update after a failure. The first call reports it and sets the exit status; a
// headless run then stops at once, while a windowed one keeps the message up and later calls only
// watch the clock.
void RideDirector::StopForFailure() {
  // Unscaled, so a paused or slowed game does not stretch the wait.
  const float now = time().unscaledTime;
  if (!failed_) {
    failed_ = true;
    failedAt_ = now;
    Zelvarra::NetPlayer* p = LocalPlayer();
    const std::string msg = p ? "bike " + std::to_string(p->bike_index.get()) + " cannot be built: " + p->failure
                              : std::string("the ride could not be loaded");
    Fail(ExitCode::Content, msg);
    RunStop::Fail(ExitCode::Content);
    if (engine().headless()) {
      RunStop::Stop();
      return;
    }
    ShowMessage(engine(), msg);
  }
  // Long enough to read; Esc ends it sooner.
  if (now - failedAt_ >= 6.0f) RunStop::Stop();
}

void RideDirector::OnUpdate() {
  Zelvarra::NetPlayer* local = LocalPlayer();
  // failed_ is tested first, so the countdown goes on even if the player has since gone.
  if (failed_ || (local && !local->failure.empty())) {
    StopForFailure();
    return;
  }
  if (local && disableHub && !hubDone_) {
    // Set before the scene is looked up, so the search is made only once, even when there is no
    // GAME scene.
    hubDone_ = true;
    if (zel::Scene* game = engine().scenes().GetScene("GAME"))
      for (zel::Node* root : game->RootNodes())
        if (auto* hub = root->GetComponentInChildren<Zelvarra::InputHUB>()) hub->SetEnabled(false);
  }
  Zelvarra::ZelController* bike = local ? local->moto.get() : nullptr;
  if (!bike) return;
  const float now = time().time;
  if (firstPerson && !viewSet_ && Zelvarra::CameraManager::instance) {
    // ChangeCamera is called only when the view is not already first person. viewSet_ then leaves
    // later camera changes alone.
    if (!Zelvarra::CameraManager::instance->IsFPV()) Zelvarra::CameraManager::instance->ChangeCamera();
    viewSet_ = true;
  }

  if (bike->inputdata) pilot.Drive(*bike, local->zelplayer, *bike->inputdata, now, time().deltaTime);

  FallManager* fm = FallManager::Instance;
  // wasCrashed_ still holds the previous update's value here. For crashed = no, yes, yes, no, the
  // crash is reported in the second update and the return to riding in the fourth, so wasCrashed_
  // must be updated after both tests.
  if (bike->crashed && !wasCrashed_) {
    if (report)
      std::printf("crash at t=%.2fs: rider on ragdoll=%s, controls hidden=%s\n", now,
                  RiderOffBike(local->zelplayer) ? "yes" : "no",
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
    // The screen has just appeared: the wait starts and a new press is allowed. Shown at 12 s with
    // autoReset 2, the button is pressed in the first update at or after 14 s. A negative
    // autoReset never presses.
    fallShownAt_ = now;
    resetPressed_ = false;
    if (report) std::printf("fall screen at t=%.2fs: hearts=%d\n", now, fm ? fm->fallcount : -1);
  }
  fallShown_ = shown;
  // Once per showing: at zero hearts the screen stays, and pressing (and saying so) every frame helps nobody.
  if (shown && !resetPressed_ && autoReset >= 0 && now - fallShownAt_ >= autoReset && fm && fm->resetButton) {
    resetPressed_ = true;
    if (report && bike->gamedata && bike->gamedata->respawns() && !bike->gamedata->respawns()->empty()) {
      // Read before the click, since the reset may move the bike.
      const zel::Vec3 p = bike->node()->Position();
      const zel::Vec3 r = bike->gamedata->GetClosestRespawn(p).point;
      std::printf("reset pressed at t=%.2fs: bike at (%.2f, %.2f, %.2f), nearest respawn (%.2f, %.2f, %.2f)\n", now,
                  p.x, p.y, p.z, r.x, r.y, r.z);
    }
    fm->resetButton->Click();
    // Read again because the click may have hidden the screen. With the old value kept, a screen
    // that is back by the next update would not count as a new showing, and neither the timer nor
    // resetPressed_ would start over.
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
  // x and z are printed as the position on the ground; height is left out. The gear is counted
  // from 0 inside, so 0 prints as 1, and hearts=-1 means there is no FallManager.
  const zel::Vec3 at = bike->node()->Position();
  std::printf("t=%2.0fs speed=%5.1f km/h gear=%d pitch=%5.1f crashed=%s hearts=%d at=(%.1f, %.1f)\n", time().time,
              bike->speedKmh, bike->visualGear + 1, bike->wheelieAngle, bike->crashed ? "yes" : "no",
              fm ? fm->fallcount : -1, at.x, at.z);
}

}  // namespace zelapp
