#include "Scripts/Multiplayer/New/LocalRideSpawner.h"

#include "Scripts/Cameras/CameraManager.h"
#include "Scripts/Garage/GarageSpawn.h"
#include "Scripts/InputHUB/InputHUB.h"
#include "Scripts/PaintNSpray/BikePaint.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "Scripts/Zelvarra/Camera/ZelCam.h"
#include "Scripts/Zelvarra/Player/ZelPlayer.h"
#include "Scripts/Zelvarra/UI/FallManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/SceneManager.h"
#include "platform/render/RenderSystem.h"

namespace Zelvarra {

void LocalRideSpawner::OnCreate() {
  // Until the bike has had a whole frame (started, posed, framed by the camera) the ride would
  // show an empty map, then a rider in its bind pose. The loading screen covers the map itself
  // and keeps drawing its progress.
  if (!engine().scenes().GetScene("LOADING")) engine().GetSystem<zel::RenderSystem>().HoldFrames(this);
}

void LocalRideSpawner::OnStart() { StartRoutine(SpawnAfterMap()); }

zel::Routine LocalRideSpawner::SpawnAfterMap() {
  // The map scene is loaded beside this one; its respawn points reach the game record when it
  // starts, which is within the first frame.
  co_await zel::NextFrame();
  // Under the loading screen the map comes later: the loading routine starts the bike then.
  if (engine().scenes().GetScene("LOADING")) co_return;
  Spawn();
}

zel::Routine LocalRideSpawner::ShowAfterFirstFrame() {
  co_await zel::NextFrame();
  co_await zel::EndOfFrame();
  engine().GetSystem<zel::RenderSystem>().ReleaseFrames(this);
}

ZelController* LocalRideSpawner::Spawn() {
  // The bike lives in the map scene, which may be unloaded first: then it reads as gone.
  if (bike || !failure.empty()) return moto.get();
  auto& render = engine().GetSystem<zel::RenderSystem>();
  // The bike comes in the middle of a frame: that frame would draw it before its first start.
  render.HoldFrames(this);
  ZelController* made = MakeBike();
  // Shown from the bike's first whole frame; at once without a bike: a failed spawn has its
  // message to show.
  if (made)
    StartRoutine(ShowAfterFirstFrame());
  else
    render.ReleaseFrames(this);
  return made;
}

ZelController* LocalRideSpawner::MakeBike() {
  if (!GarageSpawn::instance) {
    failure = "GarageSpawn não encontrado na cena";
    zel::Log::Error(failure);
    return nullptr;
  }
  // The start of the map is the respawn point nearest to (0, 1, 0), as a restart uses.
  RespawnInfo start;
  if (gameData && gameData->respawns() && !gameData->respawns()->empty())
    start = gameData->GetClosestRespawn({0, 1, 0});
  else
    zel::Log::Warning("Mapa sem pontos de respawn: moto na origem");
  auto made = GarageSpawn::instance->SpawnBike(bikeIndex, start.point, start.dir);
  if (!made) {
    failure = made.error();
    return nullptr;
  }
  bike = made->node;
  moto = made->moto;
  zelplayer = made->rider;
  if (!zelplayer) zel::Log::Info("Boneco não encontrado");
  // The local rider's bike wears its stored paint, as the networked player's own copy does.
  if (auto* paint = made->node->GetComponent<BikePaint>()) paint->LocalPlayerColor();

  if (InputHUB::Instance) InputHUB::Instance->player_bike = moto;
  if (FallManager::Instance) FallManager::Instance->SetBike(moto);
  if (CameraManager::instance && CameraManager::instance->zelcam) CameraManager::instance->zelcam->InitCam(moto);
  return moto.get();
}

void LocalRideSpawner::OnDestroy() {
  engine().GetSystem<zel::RenderSystem>().ReleaseFrames(this);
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
