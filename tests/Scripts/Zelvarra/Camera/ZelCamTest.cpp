// The chase camera and the camera manager on a stand-in bike (a controller without its
// physics parts, so its published fields can be set directly) with a stand-in rider whose
// head and ragdoll head are plain nodes, and a free hips body for the crash.
#include <cmath>
#include <memory>
#include <vector>

#include "Scripts/Cameras/CameraManager.h"
#include "Scripts/GameTypes.h"
#include "Scripts/InputHUB/InputData.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "Scripts/Zelvarra/Camera/ZelCam.h"
#include "Scripts/Zelvarra/Player/ZelPlayer.h"
#include "platform/core/Node.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/EngineFixture.h"

namespace zeltest {
namespace {

using zel::Vec3;
constexpr float kDt = 1.0f / 60.0f;

/// Degrees between two directions, precise for small angles.
float AngleDeg(Vec3 a, Vec3 b) {
  a = glm::normalize(a);
  b = glm::normalize(b);
  return std::atan2(glm::length(glm::cross(a, b)), glm::dot(a, b)) * zel::kRad2Deg;
}

class ZelCamTest : public EngineTest {
 protected:
  void SetUp() override {
    Zelvarra::RegisterGameTypes();
    Zelvarra::RegisterGameLoaders(engine);
    engine.GetSystem<zel::UiSystem>().SetScreen({1920, 1080});
    auto ride = engine.Instantiate("templates/cam_bike.json");
    ASSERT_TRUE(ride) << ride.error();
    auto rig = engine.Instantiate("cameras/game_camera.json");
    ASSERT_TRUE(rig) << rig.error();
    bikeNode = ride.value()->Find("Bike");
    bike = bikeNode->GetComponent<Zelvarra::ZelController>();
    hips = ride.value()->Find("Hips")->GetComponent<zel::RigidBody>();
    cam = rig.value()->GetComponent<Zelvarra::ZelCam>();
    manager = rig.value()->GetComponent<Zelvarra::CameraManager>();
    gameCam = rig.value()->GetComponent<zel::Camera>();
    ASSERT_TRUE(bike && hips && cam && manager && gameCam);
    ASSERT_EQ(Zelvarra::CameraManager::instance, manager);
    input = cam->input;
    ASSERT_NE(input, nullptr);
    *input = Zelvarra::InputData{};
    lockButton = engine.CreateNode("Lock");
    lockButton->SetActive(false);
    lockImage = lockButton->AddComponent<zel::UiImage>();
    cam->lockCam = lockButton;
    cam->lockIMG = lockImage;
    cam->lockedUI = &lockedIcon;
    cam->unlockedUI = &unlockedIcon;
    cam->ragdollHips = hips;
    bike->rwmesh = bikeNode->Find("RearWheel");
    bike->fwmesh = bikeNode->Find("FrontWheel");
    engine.Frame(kDt);  // the stand-in controller finds no parts and stays still
    cam->InitCam(bike);
    ASSERT_TRUE(cam->initialized);
  }
  zel::Node* T() { return cam->node(); }

  zel::Node* bikeNode = nullptr;
  Zelvarra::ZelController* bike = nullptr;
  zel::RigidBody* hips = nullptr;
  Zelvarra::ZelCam* cam = nullptr;
  Zelvarra::CameraManager* manager = nullptr;
  zel::Camera* gameCam = nullptr;
  Zelvarra::InputData* input = nullptr;
  zel::Node* lockButton = nullptr;
  zel::UiImage* lockImage = nullptr;
  zel::Texture lockedIcon{4, 4}, unlockedIcon{4, 4};
};

TEST_F(ZelCamTest, HeadingSmoothingTimeFollowsTheSpeed) {
  struct Row {
    float kmh, seconds;
  };
  const Row rows[] = {{0, 0.6f}, {29.9f, 0.6f}, {30, 0.6f}, {55, 0.425f}, {80, 0.25f}, {200, 0.25f}};
  for (Row r : rows) EXPECT_NEAR(Zelvarra::ZelCam::HeadingSmoothTime(r.kmh), r.seconds, 1e-5f) << r.kmh;

  // In the loop: a damped approach covers 1 - 3/e^2 (about 59 %) of a step in its smoothing time.
  for (Row r : {Row{20, 0.6f}, Row{55, 0.425f}, Row{100, 0.25f}}) {
    SCOPED_TRACE(r.kmh);
    bikeNode->SetRotation(zel::Quat(1, 0, 0, 0));
    bike->bikeSpeed = r.kmh;
    engine.Simulate(3.0f, kDt);
    ASSERT_NEAR(cam->smooth_angle, 0.0f, 1e-3f);
    bikeNode->SetRotation(zel::Euler(0, 90, 0));  // a sudden right turn
    engine.Simulate(r.seconds, kDt);
    EXPECT_NEAR(cam->smooth_angle / -90.0f, 1.0f - 3.0f / std::exp(2.0f), 0.02f);
  }
}

TEST_F(ZelCamTest, ShakeAmplitudeAndFrequencyBySpeed) {
  struct Row {
    float kmh, frequency, amplitude;
  };
  for (Row r : {Row{0, 2, 0.001f}, Row{10, 2, 0.001f}, Row{105, 6, 0.0255f}, Row{200, 10, 0.05f}, Row{300, 10, 0.05f}}) {
    auto s = Zelvarra::ZelCam::ShakeFor(r.kmh);
    EXPECT_NEAR(s.frequency, r.frequency, 1e-5f) << r.kmh;
    EXPECT_NEAR(s.amplitude, r.amplitude, 1e-6f) << r.kmh;
  }

  // The shake is the turn of the view away from the look-at direction.
  auto shakeOverASecond = [&](float kmh, std::vector<float>& atLattice) {
    bike->bikeSpeed = kmh;
    float peak = 0;
    for (int i = 0; i < 60; ++i) {
      engine.Frame(kDt);
      float deg = AngleDeg(T()->Forward(), cam->lookpos - cam->campos);
      peak = std::max(peak, deg);
      // The noise is 0.5 (no shake) where frequency x time is a whole number.
      float ft = Zelvarra::ZelCam::ShakeFor(kmh).frequency * engine.time.time;
      if (std::fabs(ft - std::round(ft)) < 1e-4f) atLattice.push_back(deg);
    }
    return peak;
  };
  std::vector<float> fast, slow;
  const float peakFast = shakeOverASecond(200, fast);
  EXPECT_GT(peakFast, 0.01f);
  EXPECT_LT(peakFast, 0.1f * std::sqrt(2.0f) + 1e-3f);
  EXPECT_GE(fast.size(), 9u);  // ten times a second
  for (float d : fast) EXPECT_LT(d, 1e-3f);
  const float peakSlow = shakeOverASecond(10, slow);
  EXPECT_LT(peakSlow, 0.002f * std::sqrt(2.0f) + 1e-4f);
  EXPECT_GT(peakSlow, 0.0f);
}

TEST_F(ZelCamTest, SideSwayFollowsSteeringExceptInAFullWheelie) {
  struct Case {
    float speedMod40, wheelieMod45, metres;
  };
  const Case cases[] = {{1, 0, 0.25f}, {1, 0.5f, 0.125f}, {1, 1, 0}, {0, 0, 0}, {0.5f, 0, 0.125f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speedMod40 << " " << c.wheelieMod45);
    bike->speedMod40 = c.speedMod40;
    bike->wheelieMod45 = c.wheelieMod45;
    input->steering = 1;
    engine.Simulate(3.0f, kDt);
    EXPECT_NEAR(glm::distance(T()->Position(), cam->campos), c.metres, 1e-3f);
    const Vec3 right = glm::normalize(glm::cross(zel::kUp, cam->lookpos - cam->campos));
    EXPECT_GE(glm::dot(T()->Position() - cam->campos, right), -1e-5f);  // toward the turn
    input->steering = 0;
    engine.Simulate(3.0f, kDt);
  }
}

TEST_F(ZelCamTest, AWheelieLiftsTheViewAndLettingDownLowersItAgain) {
  struct Case {
    float wheelieMod45, lift;
  };
  const Case cases[] = {{0, 0}, {1, 0.6f}, {0.5f, 0.3f}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wheelieMod45);
    bike->wheelieMod45 = c.wheelieMod45;
    engine.Simulate(3.0f, kDt);
    EXPECT_NEAR(cam->campos.y - cam->origin.y, cam->cam_height + c.lift, 1e-3f);
    EXPECT_NEAR(cam->lookpos.y - cam->origin.y, cam->cam_lookheight, 1e-3f);
  }
  // Within a second of a snap into a full wheelie most of the lift is there, not all at once.
  bike->wheelieMod45 = 1;
  engine.Simulate(1.0f / 6.0f, kDt);
  EXPECT_LT(cam->campos.y - cam->origin.y, cam->cam_height + 0.4f);
  engine.Simulate(1.0f, kDt);
  EXPECT_GT(cam->campos.y - cam->origin.y, cam->cam_height + 0.5f);
}

TEST_F(ZelCamTest, WholeScreenDragOrbitsTheShortWayAndReturnsAfterReturnTime) {
  input->camerax = 1920;  // the whole screen width in one frame
  engine.Frame(kDt);
  input->camerax = 0;
  EXPECT_NEAR(cam->orbitTarget, 500.0f, 1e-3f);
  EXPECT_TRUE(lockButton->ActiveSelf());
  float last = cam->orbitangle;
  for (int i = 0; i < 180; ++i) {
    engine.Frame(kDt);
    // 500 degrees is 140 the short way: never past it, never the long way round.
    EXPECT_GE(cam->orbitangle, last - 1e-4f);
    EXPECT_LE(cam->orbitangle, 140.0f + 1e-3f);
    last = cam->orbitangle;
  }
  EXPECT_NEAR(cam->orbitangle, 140.0f, 0.05f);
  // The camera now stands 140 degrees round from behind the bike.
  const Vec3 flat = zel::Project(cam->campos - cam->origin, zel::kUp);
  EXPECT_NEAR(AngleDeg(flat, -zel::kForward), 140.0f, 0.1f);

  engine.Simulate(5.0f - 3.0f - 0.1f, kDt);  // 4.9 s without input
  EXPECT_NEAR(cam->orbitTarget, 500.0f, 1e-3f);
  engine.Simulate(0.2f, kDt);
  EXPECT_EQ(cam->orbitTarget, 0.0f);
  EXPECT_FALSE(lockButton->ActiveSelf());
  engine.Simulate(3.0f, kDt);
  EXPECT_NEAR(cam->orbitangle, 0.0f, 0.01f);
}

TEST_F(ZelCamTest, LockedOrbitStaysUntilUnlockedThenReturnsHalfASecondLater) {
  input->camerax = -960;
  engine.Frame(kDt);
  input->camerax = 0;
  EXPECT_NEAR(cam->orbitTarget, -250.0f, 1e-3f);
  cam->LockCam();
  EXPECT_TRUE(cam->locked);
  EXPECT_EQ(lockImage->texture, &lockedIcon);
  engine.Simulate(12.0f, kDt);
  EXPECT_NEAR(cam->orbitTarget, -250.0f, 1e-3f);
  EXPECT_TRUE(lockButton->ActiveSelf());
  cam->LockCam();
  EXPECT_FALSE(cam->locked);
  EXPECT_EQ(lockImage->texture, &unlockedIcon);
  engine.Simulate(0.4f, kDt);
  EXPECT_NEAR(cam->orbitTarget, -250.0f, 1e-3f);
  engine.Simulate(0.15f, kDt);
  EXPECT_EQ(cam->orbitTarget, 0.0f);
  EXPECT_FALSE(lockButton->ActiveSelf());
}

TEST_F(ZelCamTest, ViewButtonTwiceRestoresTheChaseLens) {
  gameCam->fieldOfView = 75;
  gameCam->nearClipPlane = 0.5f;
  gameCam->farClipPlane = 900;
  auto& quality = engine.GetSystem<zel::RenderSystem>().quality;
  quality.lodBias = 1.3f;
  std::vector<bool> told;
  manager->onCameraChanged.Add([&](bool fpv) { told.push_back(fpv); }, this);

  manager->ChangeCamera();
  EXPECT_TRUE(manager->IsFPV());
  EXPECT_TRUE(cam->isFPV);
  EXPECT_EQ(gameCam->fieldOfView, 90.0f);
  EXPECT_EQ(gameCam->nearClipPlane, 0.18f);
  EXPECT_EQ(gameCam->farClipPlane, 512.0f);
  EXPECT_EQ(quality.lodBias, 1.6f);
  manager->ChangeCamera();
  EXPECT_FALSE(manager->IsFPV());
  EXPECT_FALSE(cam->isFPV);
  EXPECT_EQ(gameCam->fieldOfView, 60.0f);
  EXPECT_EQ(gameCam->nearClipPlane, 1.0f);
  EXPECT_EQ(gameCam->farClipPlane, 700.0f);
  EXPECT_EQ(quality.lodBias, 1.0f);
  EXPECT_EQ(told, (std::vector<bool>{true, false}));
  EXPECT_EQ(manager->GetCam(), cam);
}

TEST_F(ZelCamTest, BikeWithoutARiderKeepsTheChaseView) {
  bike->player = nullptr;
  cam->InitCam(bike);
  gameCam->fieldOfView = 75;
  manager->ChangeCamera();
  EXPECT_FALSE(manager->IsFPV());
  EXPECT_FALSE(cam->isFPV);
  EXPECT_EQ(gameCam->fieldOfView, 75.0f);
}

TEST_F(ZelCamTest, FirstPersonLooksFromTheHeadIntoTheTurnWithoutRoll) {
  zel::Node* head = bike->player->headPivot;
  zel::Node* ragHead = bike->player->headRagPivot;
  head->SetRotation(zel::Euler(0, 30, 20));  // turned and rolled
  bike->in_steering = 0.5f;
  manager->ChangeCamera();
  engine.Frame(kDt);
  EXPECT_LT(glm::distance(T()->Position(), head->Position()), 1e-5f);
  const Vec3 want = head->Rotation() * zel::AngleAxis(10, zel::kRight) * zel::AngleAxis(22.5f, zel::kUp) * zel::kForward;
  EXPECT_LT(AngleDeg(T()->Forward(), want), 1e-3f);
  EXPECT_NEAR(T()->Right().y, 0.0f, 1e-5f);  // no roll

  // Crashed: the ragdoll's head, pitched down, its roll kept.
  bike->crashed = true;
  ragHead->SetRotation(zel::Euler(0, -40, 25));
  engine.Frame(kDt);
  EXPECT_LT(glm::distance(T()->Position(), ragHead->Position()), 1e-5f);
  const zel::Quat wantRot = ragHead->Rotation() * zel::AngleAxis(10, zel::kRight);
  EXPECT_LT(AngleDeg(T()->Forward(), wantRot * zel::kForward), 1e-3f);
  EXPECT_LT(AngleDeg(T()->Up(), wantRot * zel::kUp), 1e-3f);
}

TEST_F(ZelCamTest, CrashedChaseFollowsTheHipsBody) {
  bike->crashed = true;
  hips->SetVelocity({5, 0, 0});
  engine.Simulate(3.0f, kDt);
  EXPECT_EQ(cam->tempTarget, hips->node());
  EXPECT_NEAR(cam->smooth_angle, -90.0f, 0.05f);  // heading along the hips' motion
  const Vec3 h = hips->node()->Position();
  EXPECT_NEAR(cam->origin.x, h.x + 0.8f, 1e-3f);
  EXPECT_NEAR(cam->campos.x, h.x + 0.8f - 2.6f, 0.02f);
  EXPECT_NEAR(cam->campos.z, h.z, 0.02f);
  // The height follows the rear wheel, not the hips.
  EXPECT_NEAR(cam->origin.y, bike->rwmesh->Position().y, 1e-4f);

  // Moving mostly upward: the horizontal part of the unit velocity is shorter than 1.
  hips->SetVelocity({3, 4, 0});
  engine.Frame(kDt);
  EXPECT_NEAR(cam->origin.x - hips->node()->Position().x, 0.6f * 0.8f, 1e-3f);
}

}  // namespace
}  // namespace zeltest
