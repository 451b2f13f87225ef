/*
 * Fills a button's keycap label once at start, and hides the whole node on a touch screen, without
 * a bindings table, or when the control has no key.
 */
#include "Scripts/UI/KeyHint.h"

#include "Scripts/InputHUB/InputBindings.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/device/Device.h"

namespace Zelvarra {

std::string KeyHint::TextFor(const InputBindings& bindings, const std::string& control) {
  const InputBinding* b = bindings.Find(control);
  if (!b || b->keys.empty()) return "";
  return KeyDisplayName(b->keys.front());
}

void KeyHint::OnStart() {
  // A finger needs no keycap.
  if (engine().GetSystem<zel::Device>().TouchScreenPresent()) {
    node()->SetActive(false);
    return;
  }
  // Only a name missing from the table is logged; a known control without keys is hidden silently.
  if (bindings && !bindings->Find(control)) zel::Log::Warning("KeyHint: controle desconhecido '" + control + "' em " + node()->Path());
  const std::string text = bindings ? TextFor(*bindings, control) : "";
  if (text.empty()) {
    node()->SetActive(false);
    return;
  }
  if (label) label->text = text;
}

}  // namespace Zelvarra
