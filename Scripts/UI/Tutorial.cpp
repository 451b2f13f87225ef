/*
 * Shows a first-ride tip until the player dismisses it once. OnStart reads a stored flag and fills
 * the panel; the DisableTip action hides it and sets that flag, so later starts show nothing.
 */
#include "Scripts/UI/Tutorial.h"

#include "Scripts/InputHUB/InputBindings.h"
#include "Scripts/SaveGame/SettingKeys.h"
#include "Scripts/UI/KeyHint.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"
#include "platform/ui/UiActions.h"

namespace Zelvarra {

void Tutorial::RegisterActions() {
  zel::UiActions::Register<Tutorial>("Tutorial", "DisableTip", [](Tutorial& t, const zel::UiCallArgs&) { t.DisableTip(); });
}

void Tutorial::OnStart() {
  if (engine().GetSystem<zel::Settings>().store().GetInt(SettingKeys::kTutorial, 0) != 0) return;
  if (tipLabel) tipLabel->text = TipText();
  if (tipPanel) tipPanel->SetActive(true);
}

std::string Tutorial::TipText() const {
  const auto& device = engine().GetSystem<zel::Device>();
  const bool pt = device.SystemLanguageIsPortuguese();
  // A keyboard player has no character to tap.
  const std::string key = bindings && !device.TouchScreenPresent() ? KeyHint::TextFor(*bindings, "ride") : "";
  // Touch screens, a missing table and a control without a key all fall back to the plain tip.
  if (key.empty()) return pt ? ptTip : enTip;
  std::string text = pt ? ptKeyTip : enKeyTip;
  // Replaces the first five-character "{key}"; a text without it is shown unchanged.
  if (auto at = text.find("{key}"); at != std::string::npos) text.replace(at, 5, key);
  return text;
}

void Tutorial::DisableTip() {
  // With no tip on screen the action must not mark the tutorial as seen.
  if (!tipPanel || !tipPanel->ActiveSelf()) return;
  tipPanel->SetActive(false);
  auto& store = engine().GetSystem<zel::Settings>().store();
  store.SetInt(SettingKeys::kTutorial, 1);
  store.Flush();
}

}  // namespace Zelvarra
