#include "Scripts/Multiplayer/New/RideSceneTypes.h"

#include "Scripts/Garage/GarageSpawn.h"
#include "Scripts/Multiplayer/New/LocalRideSpawner.h"
#include "platform/core/TypeRegistry.h"

namespace Zelvarra {

void RegisterRideSceneTypes() {
  zel::TypeRegistry::Register<GarageSpawn>("GarageSpawn");
  zel::TypeRegistry::Register<LocalRideSpawner>("LocalRideSpawner");
}

}  // namespace Zelvarra
