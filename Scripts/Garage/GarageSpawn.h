#pragma once
// The ride scene's bike spawner: creates a rider's bike from the shared bike list.
#include <string>

#include "Scripts/Garage/Base/GarageData.h"
#include "Scripts/Garage/BikeSpawn.h"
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

  /// A new copy of entry `bikeIndex`'s template at the template's own position and rotation, a
  /// root, not yet anyone's (not local, rider not started); null (logged) for an index outside
  /// the list or a bike that cannot be built.
  zel::Node* InstantiateBike(int bikeIndex);

 private:
  /// The template of entry `bikeIndex`; an error (logged) outside the list.
  zel::Result<std::string> TemplateOf(int bikeIndex) const;
};

}  // namespace Zelvarra
