/*
 * Enters the ride scene's three behaviours in the type registry by name, after the networking
 * platform's own types.
 */
#include "Scripts/Multiplayer/New/RideSceneTypes.h"

#include "Scripts/Garage/GarageSpawn.h"
#include "Scripts/Multiplayer/New/LocalServer.h"
#include "Scripts/Multiplayer/New/NetPlayer.h"
#include "platform/core/TypeRegistry.h"
#include "platform/net/NetTypes.h"

namespace Zelvarra {

void RegisterRideSceneTypes() {
  zel::RegisterNetTypes();
  // The names are plain literals: renaming a class leaves its registered name as it was.
  zel::TypeRegistry::Register<GarageSpawn>("GarageSpawn");
  zel::TypeRegistry::Register<LocalServer>("LocalServer");
  zel::TypeRegistry::Register<NetPlayer>("NetPlayer");
}

}  // namespace Zelvarra
