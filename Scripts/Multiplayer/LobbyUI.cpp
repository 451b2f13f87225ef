#include "Scripts/Multiplayer/LobbyUI.h"

namespace Zelvarra {

void LobbyUI::UpdateUI() { ++redraws; }

}  // namespace Zelvarra
