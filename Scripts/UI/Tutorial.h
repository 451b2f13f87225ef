#pragma once
// The first-ride hint: shown once, until its close control stores "tutorial" = 1.
#include <string>

#include "Scripts/InputHUB/InputBindings.h"
#include "platform/core/Behaviour.h"
#include "platform/ui/UiText.h"

namespace Zelvarra {

class Tutorial : public zel::Behaviour {
 public:
  zel::Node* tipPanel = nullptr;
  zel::UiText* tipLabel = nullptr;
  std::string enTip = "Tap the character to switch between standing and sitting on the bike.";
  std::string ptTip = "Toque no personagem para alternar entre ficar em pé e sentado na moto.";
  /// Without a touch screen the hint names the riding-position key; "{key}" is replaced by it.
  InputBindings* bindings = nullptr;
  std::string enKeyTip = "Press {key} to switch between standing and sitting on the bike.";
  std::string ptKeyTip = "Aperte {key} para alternar entre ficar em pé e sentado na moto.";
  ZEL_FIELDS(tipPanel, tipLabel, enTip, ptTip, bindings, enKeyTip, ptKeyTip)

  void OnStart() override;
  /// Hides a shown hint and stores "tutorial" = 1 (flushed).
  void DisableTip();
  /// The hint for this machine and language.
  std::string TipText() const;

  static void RegisterActions();
};

}  // namespace Zelvarra
