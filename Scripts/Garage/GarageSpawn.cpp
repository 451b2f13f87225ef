#include "Scripts/Garage/GarageSpawn.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace Zelvarra {

void GarageSpawn::OnCreate() { instance = this; }

void GarageSpawn::OnDestroy() {
  if (instance == this) instance = nullptr;
}

zel::Node* GarageSpawn::InstantiateBike(int bikeIndex) {
  // The index comes over the network too: never trust it to be in the list.
  if (!garage || bikeIndex < 0 || static_cast<size_t>(bikeIndex) >= garage->bikes.size()) {
    zel::Log::Error("Moto " + std::to_string(bikeIndex) + " fora da lista de motos");
    return nullptr;
  }
  auto bike = engine().Instantiate(garage->bikes[static_cast<size_t>(bikeIndex)].prefabGame, nullptr);
  if (!bike) {
    zel::Log::Error("Moto " + std::to_string(bikeIndex) + " não criada: " + bike.error());
    return nullptr;
  }
  return bike.value();
}

}  // namespace Zelvarra
