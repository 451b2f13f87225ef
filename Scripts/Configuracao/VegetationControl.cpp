/*
 * Keeps the vegetation level in the settings store and ties it to an optional slider. Moving the
 * slider rounds, stores and flushes the new level, then raises the event; that comes last because
 * listeners read the level back from the store.
 */
#include "Scripts/Configuracao/VegetationControl.h"

#include <cmath>

#include "Scripts/SaveGame/SettingKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Settings.h"

namespace Zelvarra {

void VegetationControl::OnCreate() { instance = this; }

void VegetationControl::OnStart() {
  if (!vegUI) return;
  // Set silently and before subscribing, so showing the stored level does not write it again.
  vegUI->SetValueWithoutNotify(static_cast<float>(GetVegetation()));
  vegUI->onValueChanged.Add([this](float v) { SetVegetation(v); }, this);
}

void VegetationControl::OnDestroy() {
  if (vegUI) vegUI->onValueChanged.RemoveOwner(this);
  if (instance == this) instance = nullptr;
}

int VegetationControl::GetVegetation() {
  return engine().GetSystem<zel::Settings>().store().GetInt(SettingKeys::kVegetation, SettingKeys::kDefaultVegetation);
}

void VegetationControl::SetVegetation(float val) {
  // Casting NaN or a float beyond int's range to int is undefined, so such values stop here and
  // the stored level stays.
  if (!std::isfinite(val) || std::fabs(val) > 1e6f) {
    zel::Log::Error("Nível de vegetação inválido");
    return;
  }
  // The default rounding mode: to nearest, halves to even.
  const int level = static_cast<int>(std::nearbyint(val));
  zel::SettingsStore& store = engine().GetSystem<zel::Settings>().store();
  store.SetInt(SettingKeys::kVegetation, level);
  store.Flush();
  onVegetationChanged.Invoke();
}

}  // namespace Zelvarra
