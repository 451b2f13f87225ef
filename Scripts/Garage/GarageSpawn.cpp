#include "Scripts/Garage/GarageSpawn.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace Zelvarra {

void GarageSpawn::OnCreate() { instance = this; }

void GarageSpawn::OnDestroy() {
  if (instance == this) instance = nullptr;
}

zel::Result<std::string> GarageSpawn::TemplateOf(int bikeIndex) const {
  // The index comes over the network too: never trust it to be in the list.
  if (!garage || bikeIndex < 0 || static_cast<size_t>(bikeIndex) >= garage->bikes.size()) {
    const std::string msg = "Moto " + std::to_string(bikeIndex) + " fora da lista de motos";
    zel::Log::Error(msg);
    return zel::Error{msg};
  }
  return garage->bikes[static_cast<size_t>(bikeIndex)].prefabGame;
}

zel::Node* GarageSpawn::InstantiateBike(int bikeIndex) {
  auto path = TemplateOf(bikeIndex);
  if (!path) return nullptr;
  // Whoever asked decides whose bike it is and starts its rider.
  auto bike = Zelvarra::SpawnBike(engine(), path.value(), BikeSpawnOptions{.local = false, .startRider = false});
  if (!bike) {
    zel::Log::Error("Moto " + std::to_string(bikeIndex) + " não criada: " + bike.error());
    return nullptr;
  }
  return bike->node;
}

}  // namespace Zelvarra
