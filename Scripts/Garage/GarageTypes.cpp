/*
 * Makes the garage, showroom view and player name components known to the type registry by name,
 * and adds the interface actions of the first and last.
 */
#include "Scripts/Garage/GarageTypes.h"

#include "Scripts/Garage/Garage.h"
#include "Scripts/Garage/ShowroomView.h"
#include "Scripts/SaveGame/PlayerName.h"
#include "Scripts/SaveGame/Salvamento.h"
#include "platform/core/TypeRegistry.h"

namespace Zelvarra {

void RegisterGarageTypes() {
  using zel::TypeRegistry;
  TypeRegistry::Register<Garage>("Garage");
  TypeRegistry::Register<ShowroomView>("ShowroomView");
  TypeRegistry::Register<PlayerName>("PlayerName");
  Garage::RegisterActions();
  PlayerName::RegisterActions();
}

}  // namespace Zelvarra
