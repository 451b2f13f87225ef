/*
 * Checks button presses against a four-value code and switches the advert service over on the last
 * match; a stored flag does the same at start.
 */
#include "Scripts/DEV.h"

#include "Scripts/SaveGame/SettingKeys.h"
#include "Scripts/ZelADs/ZelADs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Settings.h"

namespace Zelvarra {

void DEV::OnStart() {
  if (engine().GetSystem<zel::Settings>().store().GetInt(SettingKeys::kDevDevice, 0) == 1 && ZelADs::Instance)
    ZelADs::Instance->SetDEVDevice();
}

void DEV::KeyAdd(int val) {
  // After the fourth match index is 4: later presses end here, which also keeps the array read
  // below in bounds.
  if (index > 3) return;
  if (val != seckey[static_cast<size_t>(index)]) {
    SetEnabled(false);
    return;
  }
  if (index == 3) {
    zel::Log::Info("Habilitando modo dev");
    if (ZelADs::Instance) ZelADs::Instance->SetDEVDevice();
  }
  ++index;
}

}  // namespace Zelvarra
