// The map scene (which holds the bike and its respawn points) going before the ride scene, as a
// scene change does: the ride's holders of the bike and the game record let go, even when a new
// bike takes the freed memory at once.
#include "RideSceneFixture.h"
#include "Scripts/Cameras/CameraManager.h"
#include "Scripts/Garage/GarageSpawn.h"
#include "Scripts/Zelvarra/Camera/ZelCam.h"

namespace zeltest {
namespace {

TEST_F(RideSceneTest, MapUnloadedBeforeTheRideLeavesNoHolderOfTheBike) {
  Zelvarra::GameData* gd = server->gameData;
  ASSERT_NE(gd, nullptr);
  ASSERT_NE(gd->respawns(), nullptr);
  Zelvarra::ZelCam* cam = Zelvarra::CameraManager::instance ? Zelvarra::CameraManager::instance->zelcam : nullptr;
  ASSERT_NE(cam, nullptr);
  ASSERT_EQ(cam->bike, bike);
  ASSERT_EQ(Zelvarra::InputHUB::Instance->player_bike, bike);
  ASSERT_EQ(fm->player_bike, bike);

  CrashAndWait();  // the fall manager also holds the crashed bike
  engine.scenes().UnloadScene("MAP_TEST");
  Frames(1);
  // A bike of the same type made right away may take the freed blocks.
  Zelvarra::ZelController* otherMoto = nullptr;
  if (Zelvarra::GarageSpawn::instance)
    if (zel::Node* other = Zelvarra::GarageSpawn::instance->InstantiateBike(0))
      otherMoto = other->GetComponent<Zelvarra::ZelController>();

  if (Zelvarra::NetPlayer* p = local.get()) {
    EXPECT_EQ(p->moto, nullptr);
    EXPECT_EQ(p->bike, nullptr);
    EXPECT_EQ(p->zelplayer, nullptr);
  }
  EXPECT_EQ(fm->player_bike, nullptr);
  EXPECT_EQ(fm->controlsDisabledFor, nullptr);
  EXPECT_EQ(fm->fallScreenFor, nullptr);
  EXPECT_EQ(Zelvarra::InputHUB::Instance->player_bike, nullptr);
  EXPECT_EQ(cam->bike, nullptr);
  EXPECT_EQ(cam->player, nullptr);
  EXPECT_EQ(gd->respawns(), nullptr) << "the map's respawn arrays went with it";
  EXPECT_EQ(gd->dirs(), nullptr);
  if (otherMoto) {
    EXPECT_NE(fm->player_bike, otherMoto);
  }
  // The ride goes on without a bike: buttons, camera and a restart find nothing to touch.
  fm->ResetBike();
  fm->RestartBike();
  const auto at = gd->GetClosestRespawn({1, 2, 3});
  EXPECT_EQ(at.point, zel::Vec3(1, 2, 3));
  Frames(10);
}

TEST_F(RideSceneTest, RideSceneUnloadedFirstTakesItsBikeAlong) {
  zel::Node* bikeNode = bike->node();
  ASSERT_NE(bikeNode, nullptr);
  zel::Weak<zel::Node> held = bikeNode;
  engine.scenes().UnloadScene("GAME");
  Frames(2);
  EXPECT_EQ(held.get(), nullptr) << "the player object owns the bike it made";
  Frames(5);
}

}  // namespace
}  // namespace zeltest
