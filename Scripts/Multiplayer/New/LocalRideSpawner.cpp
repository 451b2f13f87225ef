#include "Scripts/Multiplayer/New/LocalRideSpawner.h"

#include "Scripts/Cameras/CameraManager.h"
#include "Scripts/Garage/GarageSpawn.h"
#include "Scripts/InputHUB/InputHUB.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "Scripts/Zelvarra/Camera/ZelCam.h"
#include "Scripts/Zelvarra/Player/ZelPlayer.h"
#include "Scripts/Zelvarra/UI/FallManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"

namespace Zelvarra {

void LocalRideSpawner::OnStart() { StartRoutine(SpawnAfterMap()); }

zel::Routine LocalRideSpawner::SpawnAfterMap() {
  // The map scene is loaded beside this one; its respawn points reach the game record when it
  // starts, which is within the first frame.
  co_await zel::NextFrame();
  Spawn();
}

ZelController* LocalRideSpawner::Spawn() {
  // The bike lives in the map scene, which may be unloaded first: then it reads as gone.
  if (bike) return moto.get();
  if (!GarageSpawn::instance) {
    zel::Log::Error("GarageSpawn não encontrado na cena");
    return nullptr;
  }
  zel::Node* made = GarageSpawn::instance->InstantiateBike(bikeIndex);
  if (!made) return nullptr;
  bike = made;
  moto = made->GetComponent<ZelController>();
  if (!moto) {
    zel::Log::Error("Moto sem ZelController: " + made->name);
    return nullptr;
  }
  // The start of the map is the respawn point nearest to (0, 1, 0), as a restart uses.
  if (gameData && gameData->respawns() && !gameData->respawns()->empty()) {
    const RespawnInfo start = gameData->GetClosestRespawn({0, 1, 0});
    made->SetPositionAndRotation(start.point, start.dir);
  } else {
    zel::Log::Warning("Mapa sem pontos de respawn: moto na origem");
  }

  moto->localplayer = true;
  if (InputHUB::Instance) InputHUB::Instance->player_bike = moto;
  if (FallManager::Instance) FallManager::Instance->SetBike(moto);
  if (CameraManager::instance && CameraManager::instance->zelcam) CameraManager::instance->zelcam->InitCam(moto);

  if (zel::Node* rider = made->Find("PlayerZel")) {
    zelplayer = rider->GetComponent<ZelPlayer>();
    if (zelplayer) {
      zelplayer->localplayer = true;
      zelplayer->StartPlayer();
    }
  } else {
    zel::Log::Info("Boneco não encontrado");
  }
  return moto.get();
}

void LocalRideSpawner::OnDestroy() {
  // The spawner owns the bike it made, as a networked player does.
  if (CameraManager::instance && CameraManager::instance->zelcam && CameraManager::instance->zelcam->bike == moto)
    CameraManager::instance->zelcam->initialized = false;
  zel::Node* own = bike.get();
  bike = nullptr;
  moto = nullptr;
  zelplayer = nullptr;
  if (own && !own->IsDestroying()) engine().Destroy(own);
}

}  // namespace Zelvarra
