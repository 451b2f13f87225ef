#pragma once
// The keyboard key of a ride control, shown on its button on a machine without a touch screen
// (hidden on one). The key comes from the bindings table, so an edited table shows its own keys.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/ui/UiText.h"

namespace Zelvarra {

class InputBindings;

class KeyHint : public zel::Behaviour {
 public:
  /// Shows the key's name.
  zel::UiText* label = nullptr;
  InputBindings* bindings = nullptr;
  /// The control's name in the table ("throttle", "view", ...).
  std::string control;
  ZEL_FIELDS(label, bindings, control)

  void OnStart() override;

  /// The keycap text of a control: its first key's shown name, "" when it has no key.
  static std::string TextFor(const InputBindings& bindings, const std::string& control);
};

}  // namespace Zelvarra
