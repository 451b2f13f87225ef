#include "Scripts/UI/MapToggles.h"

#include <string>

#include "platform/core/Log.h"

namespace Zelvarra {

void MapToggles::OnStart() {
  if (!gameData) return;
  const int map = gameData->currentMap;
  if (map < 0 || map >= static_cast<int>(toggles.size()) || !toggles[map]) {
    zel::Log::Warning("Mapa " + std::to_string(map) + " sem botão no menu");
    return;
  }
  // Showing the choice is not making one: no "Alterando mapa" line, no change of currentMap.
  toggles[map]->SetIsOnWithoutNotify(true);
}

}  // namespace Zelvarra
