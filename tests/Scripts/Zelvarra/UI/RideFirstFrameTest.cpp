// The first picture of a ride is a finished one: the bike on the map, its rider posed on it and
// the chase camera behind it. Frames before that are held, never drawn.
#include <gtest/gtest.h>

#include <cmath>

#include "Scripts/Cameras/CameraManager.h"
#include "Scripts/Zelvarra/Camera/ZelCam.h"
#include "Scripts/Zelvarra/Player/ZelPlayer.h"
#include "platform/anim/TwoBoneIKConstraint.h"
#include "platform/render/RenderSystem.h"
#include "tests/Scripts/Zelvarra/UI/RideSceneFixture.h"

namespace zeltest {
namespace {

class RideFirstFrame : public RideSceneTest {
 protected:
  void SetUp() override { LoadRide(); }
  zel::RenderSystem& render() { return engine.GetSystem<zel::RenderSystem>(); }
};

TEST_F(RideFirstFrame, FirstFrameShownHasTheBikeItsPosedRiderAndTheCameraBehind) {
  int frames = 0;
  while (render().framesShown() == 0 && frames < 60) {
    Frames(1);
    ++frames;
  }
  ASSERT_EQ(render().framesShown(), 1) << "no frame shown within a second";
  EXPECT_GT(frames, 1) << "the spawn waits for the map's respawn points, so frame 1 has no bike to show";

  // What that frame drew.
  ASSERT_NE(server->netplayer.get(), nullptr);
  Zelvarra::ZelController* moto = server->netplayer->moto;
  ASSERT_NE(moto, nullptr) << "a bike";
  Zelvarra::ZelPlayer* rider = moto->player;
  ASSERT_NE(rider, nullptr);
  // In the bind pose the arms stand straight out to the sides, far from the grips.
  for (zel::TwoBoneIKConstraint* arm : {rider->armLIK, rider->armRIK}) {
    ASSERT_TRUE(arm && arm->tip && arm->target);
    EXPECT_LT(glm::length(arm->tip->Position() - arm->target->Position()), 0.05f) << arm->tip->name << " on its grip";
  }
  Zelvarra::ZelCam* cam = Zelvarra::CameraManager::instance->zelcam;
  ASSERT_TRUE(cam && cam->initialized);
  const zel::Vec3 eye = cam->node()->Position();
  const zel::Vec3 bikeAt = moto->node()->Position();
  const zel::Vec3 toBike = bikeAt - eye;
  EXPECT_NEAR(std::hypot(toBike.x, toBike.z), cam->cam_dist - cam->front_offset, 0.5f) << "behind the bike";
  EXPECT_GT(eye.y, bikeAt.y) << "above it";
  EXPECT_GT(glm::dot(cam->node()->Forward(), glm::normalize(cam->lookpos - eye)), 0.999f) << "looking over it";
  EXPECT_GT(glm::dot(cam->node()->Forward(), glm::normalize(toBike)), 0.7f) << "with the bike in view";
}

TEST_F(RideFirstFrame, ABikeThatCannotBeBuiltStillLetsTheScreenShowItsMessage) {
  server->bikeOverride = 999;
  Frames(4);
  ASSERT_NE(server->netplayer.get(), nullptr);
  ASSERT_FALSE(server->netplayer->failure.empty());
  EXPECT_FALSE(render().FramesHeld());
  EXPECT_GT(render().framesShown(), 0);
}

}  // namespace
}  // namespace zeltest
