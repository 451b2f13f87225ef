// What the rider sees and hears in the ride scene: the engine heard from the camera wherever the
// ride goes, the first-person body, and a crash that keeps its view, its Idle rider and a HUD
// that reads 0 once the bike lies still.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Scripts/Cameras/CameraManager.h"
#include "Scripts/UI/ZelHUD.h"
#include "Scripts/Zelvarra/Player/ZelPlayer.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/Input.h"
#include "tests/Scripts/Zelvarra/UI/RideSceneFixture.h"

namespace zeltest {
namespace {

using Zelvarra::AnimState;
using Zelvarra::CameraManager;
using Zelvarra::ZelPlayer;

class RideView : public RideSceneTest {
 protected:
  zel::Input& keys() { return engine.GetSystem<zel::Input>(); }
  void Press(zel::Key k) {
    keys().InjectKey(k, true);
    Frames(1);
    keys().InjectKey(k, false);
    Frames(1);
  }
  ZelPlayer* Rider() const { return bike->player; }
  /// dB full scale of the mix over `seconds`.
  float MixLevel(float seconds) {
    auto& audio = engine.GetSystem<zel::AudioSystem>();
    audio.captured.clear();
    audio.captureMix = true;
    Frames(static_cast<int>(seconds * 60));
    audio.captureMix = false;
    double sum = 0;
    for (float s : audio.captured) sum += double(s) * s;
    const double rms = std::sqrt(sum / std::max<size_t>(1, audio.captured.size()));
    return 20.0f * static_cast<float>(std::log10(std::max(rms, 1e-9)));
  }
  /// Puts the bike at rest on `point` through a reset onto a one-point respawn list.
  void MoveBikeTo(zel::Vec3 point) {
    points = {point};
    dirs = {zel::Quat(1, 0, 0, 0)};
    bike->gamedata->SetRespawns(*bike, points, dirs);
    bike->ResetBike(false);
    SettleReset();
    Frames(60);
  }
  std::vector<zel::Vec3> points;
  std::vector<zel::Quat> dirs;
};

TEST_F(RideView, EngineIsHeardFromTheCameraWhereverTheRideGoes) {
  ASSERT_TRUE(engine.GetSystem<zel::AudioSystem>().IsLoopback());
  ASSERT_NE(engine.GetSystem<zel::AudioSystem>().listener(), nullptr) << "the camera rig carries the ears";
  struct Place {
    const char* what;
    zel::Vec3 at;
  };
  const Place places[] = {
      {"at the origin", {0, 1, 0}},
      {"270 m away", {0, 1, 270}},  // heard from the origin this was 35 dB quieter
      {"far to the side", {-900, 1, 400}},
  };
  float first = 0;
  for (const Place& p : places) {
    SCOPED_TRACE(p.what);
    MoveBikeTo(p.at);
    const zel::Vec3 d = bike->node()->Position() - p.at;
    ASSERT_LT(std::hypot(d.x, d.z), 0.5f);
    const float level = MixLevel(0.5f);
    EXPECT_GT(level, -40.0f) << "the idle engine is heard";
    if (&p == places) first = level;
    EXPECT_NEAR(level, first, 3.0f);
  }
  // And from the first-person view as well.
  CameraManager::instance->ChangeCamera();
  Frames(5);
  EXPECT_NEAR(MixLevel(0.5f), first, 3.0f);
}

TEST_F(RideView, FirstPersonShowsItsBodyAndHoldsTheChest) {
  ZelPlayer* rider = Rider();
  ASSERT_NE(rider, nullptr);
  ASSERT_TRUE(rider->playermesh[0] && rider->playermesh[1] && rider->playermesh[2]);
  EXPECT_FALSE(ZelPlayer::FirstPersonView());
  EXPECT_FALSE(rider->playermesh[0]->ActiveSelf());
  EXPECT_TRUE(rider->playermesh[1]->ActiveSelf());
  Press(zel::Key::C);
  ASSERT_TRUE(CameraManager::instance->IsFPV());
  EXPECT_TRUE(ZelPlayer::FirstPersonView());
  EXPECT_TRUE(rider->playermesh[0]->ActiveSelf());
  EXPECT_FALSE(rider->playermesh[1]->ActiveSelf());
  EXPECT_TRUE(rider->playermesh[2]->ActiveSelf());
  // A wheelie's chest lean would swing the head the view hangs from: first person holds the chest.
  rider->wheelie = 1.0f;
  rider->lookSteer = 10.0f;
  rider->OnUpdate();
  EXPECT_GT(std::abs(glm::dot(rider->chest->LocalRotation(), rider->chestrot)), 0.99999f);
  Press(zel::Key::C);
  EXPECT_FALSE(ZelPlayer::FirstPersonView());
  rider->wheelie = 1.0f;
  rider->OnUpdate();
  EXPECT_LT(std::abs(glm::dot(rider->chest->LocalRotation(), rider->chestrot)), 0.999f) << "the lean runs again";
}

TEST_F(RideView, CrashKeepsItsViewItsIdleRiderAndAHudAtZero) {
  auto* hud = fm->node()->Find("Safe/HUD")->GetComponent<Zelvarra::ZelHUD>();
  ASSERT_NE(hud, nullptr);
  keys().InjectKey(zel::Key::W, true);
  for (int i = 0; i < 20 * 60 && bike->bikeSpeed < 30.0f; ++i) Frames(1);
  keys().InjectKey(zel::Key::W, false);
  ASSERT_GE(bike->bikeSpeed, 30.0f);
  EXPECT_NE(hud->speed->text, "0");
  bike->CrashBike();
  std::vector<AnimState> states;
  Press(zel::Key::C);  // the view binding while the ragdoll has the body
  EXPECT_FALSE(CameraManager::instance->IsFPV());
  for (zel::Node* m : Rider()->playermesh) EXPECT_FALSE(m->ActiveSelf()) << m->name << ": no rider beside the ragdoll";
  for (int i = 0; i < 7 * 60 && !FallScreenShown(); ++i) {
    Frames(1);
    states.push_back(Rider()->state);
  }
  ASSERT_TRUE(FallScreenShown());
  // The frozen crash speed once took the rider from Idle to Riding on the ground.
  for (AnimState s : states) EXPECT_EQ(s, AnimState::Idle);
  EXPECT_EQ(hud->speed->text, "0");
  Tap(fm->resetButton);
  SettleReset();
  ASSERT_FALSE(bike->crashed);
  Press(zel::Key::C);
  EXPECT_TRUE(CameraManager::instance->IsFPV()) << "after the reset the view switches again";
  EXPECT_TRUE(Rider()->playermesh[0]->ActiveSelf());
}

}  // namespace
}  // namespace zeltest
