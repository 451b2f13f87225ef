#pragma once
// Stand-in for the networked player's local copy in a lone ride: once the map's respawn points
// are known it creates the chosen bike through the bike spawner, puts it on the map's start and
// hands it to the input hub, the fall screen and the chase camera, as the local player's own
// copy does when its bike index arrives. Under the loading screen it waits for the loading
// routine to call Spawn once the map is there. The picture is held until the bike's first whole
// frame.
#include <string>

#include "Scripts/GameData/GameData.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Routine.h"
#include "platform/core/Weak.h"

namespace Zelvarra {

class ZelController;
class ZelPlayer;

class LocalRideSpawner : public zel::Behaviour {
 public:
  /// Entry of the bike list to ride.
  int bikeIndex = 0;
  /// Read for the map's respawn points.
  GameData* gameData = nullptr;
  ZEL_FIELDS(bikeIndex, gameData)

  /// The spawned bike's root, controller and rider; null until spawned (or when spawning failed).
  zel::Weak<zel::Node> bike;
  zel::Weak<ZelController> moto;
  zel::Weak<ZelPlayer> zelplayer;
  /// Why the bike could not be spawned ("" while none failed): the ride has no bike to go on with.
  std::string failure;

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

  /// Creates and hands over the bike now (once; later calls return the same bike).
  ZelController* Spawn();

 private:
  zel::Routine SpawnAfterMap();
  /// Spawn's work: the bike made and handed over, or `failure` set.
  ZelController* MakeBike();
  /// Lets the picture be shown once the spawned bike has had a whole frame.
  zel::Routine ShowAfterFirstFrame();
};

}  // namespace Zelvarra
