#pragma once
// The ride scene's bike spawner: creates a rider's bike from the shared bike list.
#include "Scripts/Garage/Base/GarageData.h"
#include "platform/core/Behaviour.h"

namespace Zelvarra {

class GarageSpawn : public zel::Behaviour {
 public:
  /// The bike list shared with the garage.
  GarageData* garage = nullptr;
  ZEL_FIELDS(garage)

  /// The single spawner, set when its object is created.
  inline static GarageSpawn* instance = nullptr;

  void OnCreate() override;
  void OnDestroy() override;

  /// A new root copy of entry `bikeIndex`'s template at the template's own pose; null (logged)
  /// for an index outside the list or a template that does not load.
  zel::Node* InstantiateBike(int bikeIndex);
};

}  // namespace Zelvarra
