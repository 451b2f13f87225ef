#pragma once
// The menu's map toggles show the map the ride will load: the one already in GameData when the
// menu opens (coming back from a ride on the circuit shows the circuit), not the one authored on.
#include <vector>

#include "Scripts/GameData/GameData.h"
#include "platform/core/Behaviour.h"
#include "platform/ui/UiToggle.h"

namespace Zelvarra {

class MapToggles : public zel::Behaviour {
 public:
  /// Toggle i chooses map i.
  std::vector<zel::UiToggle*> toggles;
  GameData* gameData = nullptr;
  ZEL_FIELDS(toggles, gameData)

  void OnStart() override;
};

}  // namespace Zelvarra
