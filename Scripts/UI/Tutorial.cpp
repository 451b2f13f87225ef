#include "Scripts/UI/Tutorial.h"

#include "Scripts/SaveGame/SettingKeys.h"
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
  if (tipLabel) tipLabel->text = engine().GetSystem<zel::Device>().SystemLanguageIsPortuguese() ? ptTip : enTip;
  if (tipPanel) tipPanel->SetActive(true);
}

void Tutorial::DisableTip() {
  if (!tipPanel || !tipPanel->ActiveSelf()) return;
  tipPanel->SetActive(false);
  auto& store = engine().GetSystem<zel::Settings>().store();
  store.SetInt(SettingKeys::kTutorial, 1);
  store.Flush();
}

}  // namespace Zelvarra
