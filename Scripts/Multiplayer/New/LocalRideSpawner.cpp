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

// Sits on the spawned bike: the bike lives in the map scene, which may be unloaded before the
// ride scene, so the spawner must hear when its bike goes.
class LocalRideSpawner::BikeLink : public zel::Component {
 public:
  LocalRideSpawner* spawner = nullptr;
  void OnDestroy() override {
    if (spawner) spawner->Forget();
    spawner = nullptr;
  }
};

void LocalRideSpawner::Forget() {
  bike = nullptr;
  moto = nullptr;
  zelplayer = nullptr;
  link_ = nullptr;
}

void LocalRideSpawner::OnStart() { StartRoutine(SpawnAfterMap()); }

zel::Routine LocalRideSpawner::SpawnAfterMap() {
  // The map scene is loaded beside this one; its respawn points reach the game record when it
  // starts, which is within the first frame.
  co_await zel::NextFrame();
  Spawn();
}

ZelController* LocalRideSpawner::Spawn() {
  if (bike) return moto;
  if (!GarageSpawn::instance) {
    zel::Log::Error("GarageSpawn não encontrado na cena");
    return nullptr;
  }
  bike = GarageSpawn::instance->InstantiateBike(bikeIndex);
  if (!bike) return nullptr;
  link_ = bike->AddComponent<BikeLink>();
  link_->spawner = this;
  moto = bike->GetComponent<ZelController>();
  if (!moto) {
    zel::Log::Error("Moto sem ZelController: " + bike->name);
    return nullptr;
  }
  // The start of the map is the respawn point nearest to (0, 1, 0), as a restart uses.
  if (gameData && gameData->respawns && !gameData->respawns->empty()) {
    const RespawnInfo start = gameData->GetClosestRespawn({0, 1, 0});
    bike->SetPositionAndRotation(start.point, start.dir);
  } else {
    zel::Log::Warning("Mapa sem pontos de respawn: moto na origem");
  }

  moto->localplayer = true;
  if (InputHUB::Instance) InputHUB::Instance->player_bike = moto;
  if (FallManager::Instance) FallManager::Instance->SetBike(moto);
  if (CameraManager::instance && CameraManager::instance->zelcam) CameraManager::instance->zelcam->InitCam(moto);

  if (zel::Node* rider = bike->Find("PlayerZel")) {
    zelplayer = rider->GetComponent<ZelPlayer>();
    if (zelplayer) {
      zelplayer->localplayer = true;
      zelplayer->StartPlayer();
    }
  } else {
    zel::Log::Info("Boneco não encontrado");
  }
  return moto;
}

void LocalRideSpawner::OnDestroy() {
  // The spawner owns the bike it made, as a networked player does.
  if (CameraManager::instance && CameraManager::instance->zelcam && CameraManager::instance->zelcam->bike == moto)
    CameraManager::instance->zelcam->initialized = false;
  zel::Node* own = bike;
  if (link_) link_->spawner = nullptr;
  Forget();
  if (own && !own->IsDestroying()) engine().Destroy(own);
}

}  // namespace Zelvarra
