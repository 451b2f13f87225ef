/*
 * Shows the speed and gear texts by listening to the shared speed event from start to destruction.
 */
#include "Scripts/UI/ZelHUD.h"

#include "Scripts/GameData/GameData.h"
#include "Scripts/Zelvarra/Bike/GearLabels.h"
#include "platform/core/Node.h"
#include "platform/ui/UiText.h"

namespace Zelvarra {

ZelHUD::ZelHUD() : labelGear(GearLabels()) {}

void ZelHUD::OnStart() {
  if (!gameData) return;
  listening_ = gameData;
  listener_ = gameData->onSpeedChanged.Add([this](int v, int g) { UpdateUI(v, g); }, this);
}

void ZelHUD::OnDestroy() {
  // Unsubscribes from the object joined at start, even if gameData has been pointed elsewhere
  // since.
  if (listening_) listening_->onSpeedChanged.Remove(listener_);
  listening_ = nullptr;
}

void ZelHUD::UpdateUI(int v, int g) {
  if (speed) speed->text = std::to_string(v);
  if (const std::string* label = GearLabelFor(labelGear, g))
    if (gear) gear->text = *label;
}

}  // namespace Zelvarra
