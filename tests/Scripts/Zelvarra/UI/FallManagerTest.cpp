// The fall screen in the ride scene: a crash hides the controls, the screen shows once the bike
// lies still, reset and restart put the bike back for a heart, no hearts means no way back
// until a refill, and only the local player's bike ever touches any of it.
#include <gtest/gtest.h>

#include "Scripts/Cameras/CameraManager.h"
#include "Scripts/GameData/GameData.h"
#include "Scripts/ZelADs/ZelADs.h"
#include "Scripts/Zelvarra/Camera/ZelCam.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "tests/Scripts/Zelvarra/UI/RideSceneFixture.h"

namespace zeltest {
namespace {

using Zelvarra::FallManager;

TEST_F(RideSceneTest, LocalBikeIsHandedToHubFallScreenAndCamera) {
  EXPECT_TRUE(bike->localplayer);
  EXPECT_EQ(Zelvarra::InputHUB::Instance->player_bike, bike);
  EXPECT_EQ(fm->player_bike, bike);
  auto* cam = Zelvarra::CameraManager::instance ? Zelvarra::CameraManager::instance->zelcam : nullptr;
  ASSERT_NE(cam, nullptr);
  EXPECT_TRUE(cam->initialized);
  EXPECT_EQ(cam->bike, bike);
  // Placed on the map's start, the respawn point nearest to (0, 1, 0).
  EXPECT_LT(glm::distance(bike->node()->Position(), bike->gamedata->GetClosestRespawn({0, 1, 0}).point), 0.3f);
  // The ride starts with the fall screen hidden; the run's advert service is there, and so is the refill.
  EXPECT_FALSE(FallScreenShown());
  ASSERT_NE(Zelvarra::ZelADs::Instance, nullptr);
  EXPECT_TRUE(fm->refillButton->node()->ActiveSelf());
  EXPECT_EQ(fm->fallcount, 8);
}

TEST_F(RideSceneTest, CrashHidesControlsThenResetUsesAHeartAndRidesOn) {
  Zelvarra::InputData& in = *bike->inputdata;
  in.throttle = 1;
  in.wheelie = true;
  bike->CrashBike();
  EXPECT_EQ(fm->controlsUI->alpha, 0.0f);
  EXPECT_FALSE(fm->controlsUI->interactable);
  EXPECT_EQ(in.throttle, 0.0f);
  EXPECT_FALSE(in.wheelie);
  // Still rolling: the screen waits for the bike to rest.
  EXPECT_FALSE(FallScreenShown());
  for (int i = 0; i < 7 * 60 && !FallScreenShown(); ++i) Frames(1);
  ASSERT_TRUE(FallScreenShown());
  EXPECT_EQ(fm->count->text, "8");  // written only when a heart is used

  Tap(fm->resetButton);
  SettleReset();
  EXPECT_FALSE(FallScreenShown());
  EXPECT_FALSE(bike->crashed);
  EXPECT_EQ(fm->fallcount, 7);
  EXPECT_EQ(fm->count->text, "7");
  EXPECT_TRUE(fm->controlsUI->interactable);
  EXPECT_FLOAT_EQ(fm->controlsUI->alpha, FallManager::kDefaultOpacity);
}

TEST_F(RideSceneTest, ResetGoesNearWhereTheBikeLiesRestartToTheStart) {
  struct Case {
    bool restart;
    zel::Vec3 expected;
  };
  // The test map's points: the start at the origin, one 400 m along +x.
  for (const Case& c : {Case{false, {400, 0.05f, 0}}, Case{true, {0, 0.05f, 0}}}) {
    SCOPED_TRACE(c.restart ? "restart" : "reset");
    CrashAndWait();
    // The wreck lies near the far point.
    bike->node()->SetPosition({380, 0.6f, 10});
    Tap(c.restart ? fm->restartButton : fm->resetButton);
    SettleReset();
    EXPECT_FALSE(bike->crashed);
    EXPECT_LT(glm::distance(bike->node()->Position(), c.expected), 0.3f);
  }
  EXPECT_EQ(fm->fallcount, 6);
}

TEST_F(RideSceneTest, LastHeartWorksThenResetAndRestartDoNothing) {
  fm->fallcount = 1;
  CrashAndWait();
  Tap(fm->resetButton);
  SettleReset();
  EXPECT_EQ(fm->fallcount, 0);
  EXPECT_EQ(fm->count->text, "0");
  EXPECT_FALSE(bike->crashed);

  CrashAndWait();
  // The two buttons' calls (the screen hides the buttons themselves at zero hearts).
  for (bool restart : {false, true}) {
    if (restart)
      fm->RestartBike();
    else
      fm->ResetBike();
    SettleReset();
    EXPECT_TRUE(bike->crashed);
    EXPECT_TRUE(FallScreenShown());
    EXPECT_EQ(fm->fallcount, 0);
    EXPECT_EQ(fm->controlsUI->alpha, 0.0f);
  }
  // Adverts blocked, or no network: the refill asks nothing, the screen stays and so do the hearts.
  for (bool Zelvarra::ZelADs::*flag : {&Zelvarra::ZelADs::blockingads, &Zelvarra::ZelADs::internetoff,
                                       &Zelvarra::ZelADs::simulateDNS}) {
    Zelvarra::ZelADs::Instance->*flag = true;
    fm->GetFiveHearts();
    EXPECT_TRUE(FallScreenShown());
    EXPECT_EQ(fm->fallcount, 0);
    Zelvarra::ZelADs::Instance->*flag = false;
  }
  // A granted refill brings the way back.
  fm->OnReward(2);
  EXPECT_EQ(fm->fallcount, 8);
  Tap(fm->resetButton);
  SettleReset();
  EXPECT_FALSE(bike->crashed);
  EXPECT_EQ(fm->fallcount, 7);
}

TEST_F(RideSceneTest, ZeroHeartsStillOffersARestartOfTheRide) {
  ASSERT_NE(fm->restartRideButton, nullptr);
  auto shown = [](const zel::UiButton* b) { return b->node()->ActiveInHierarchy(); };
  fm->fallcount = 1;
  CrashAndWait();
  EXPECT_TRUE(shown(fm->resetButton));
  EXPECT_FALSE(shown(fm->restartRideButton));
  Tap(fm->resetButton);
  SettleReset();
  ASSERT_EQ(fm->fallcount, 0);

  // Ride away from the start, then fall with no heart left.
  bike->node()->SetPosition({40, 1, 0});
  Frames(2);
  CrashAndWait();
  // Reset and restart would do nothing: they make way for the restart of the ride.
  EXPECT_FALSE(shown(fm->resetButton));
  EXPECT_FALSE(shown(fm->restartButton));
  ASSERT_TRUE(shown(fm->restartRideButton));
  Tap(fm->restartRideButton);
  SettleReset();
  EXPECT_FALSE(bike->crashed);
  EXPECT_FALSE(FallScreenShown());
  EXPECT_EQ(fm->fallcount, 8);
  EXPECT_EQ(fm->count->text, "8");
  EXPECT_TRUE(fm->controlsUI->interactable);
  EXPECT_GT(fm->controlsUI->alpha, 0.0f);
  EXPECT_LT(glm::length(bike->node()->Position() - bike->gamedata->GetClosestRespawn({0, 1, 0}).point), 0.5f);
  // The next fall offers reset and restart again.
  CrashAndWait();
  EXPECT_TRUE(shown(fm->resetButton));
  EXPECT_FALSE(shown(fm->restartRideButton));
  // With hearts left the ride's restart does nothing.
  fm->RestartRide();
  EXPECT_TRUE(bike->crashed);
  EXPECT_EQ(fm->fallcount, 8);
}

TEST_F(RideSceneTest, RewardOutcomesWhileNoCrashIsPending) {
  struct Case {
    int outcome;
    bool refills;
    bool logsGrant;
  };
  const Case cases[] = {
      {0, false, false},  // advert about to show
      {1, false, false},  // closed early or failed
      {2, true, false},   // earned
      {3, true, true},    // granted without an advert
      {7, false, false},  // unknown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcome);
    fm->fallUI->SetActive(false);
    fm->fallcount = 2;
    fm->count->SetText("2");
    zel::LogCapture log;
    fm->OnReward(c.outcome);
    // Every outcome brings the screen up, crash or not.
    EXPECT_TRUE(FallScreenShown());
    EXPECT_EQ(fm->fallcount, c.refills ? 8 : 2);
    EXPECT_EQ(fm->count->text, c.refills ? "8" : "2");
    EXPECT_EQ(log.Contains("Limite de tempo atingido, concedendo recompensa!"), c.logsGrant);
  }
  EXPECT_FALSE(bike->crashed);
}

TEST_F(RideSceneTest, RemoteBikeNeverTouchesControlsOrFallScreen) {
  auto remoteNode = engine.Instantiate("bikes/test_bike.json", nullptr, {5, 0.5f, 0}, zel::Quat(1, 0, 0, 0));
  ASSERT_TRUE(remoteNode) << remoteNode.error();
  auto* remote = remoteNode.value()->GetComponent<Zelvarra::ZelController>();
  ASSERT_NE(remote, nullptr);
  ASSERT_FALSE(remote->localplayer);
  Frames(2);
  const float alpha = fm->controlsUI->alpha;
  Zelvarra::InputData& in = *bike->inputdata;
  in.throttle = 1;

  remote->CrashBike();
  fm->DisableControls(remote);
  fm->ShowFallScreen(remote);
  fm->SetBike(remote);
  EXPECT_FALSE(remote->crashed);
  EXPECT_EQ(fm->controlsUI->alpha, alpha);
  EXPECT_TRUE(fm->controlsUI->interactable);
  EXPECT_EQ(in.throttle, 1.0f);
  EXPECT_FALSE(FallScreenShown());
  EXPECT_EQ(fm->player_bike, bike);
}

}  // namespace
}  // namespace zeltest
