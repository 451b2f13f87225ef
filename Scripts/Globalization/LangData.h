#pragma once
// One text of a screen in both languages.
#include <string>

#include "platform/core/Reflect.h"
#include "platform/ui/UiText.h"

namespace Zelvarra {

struct LangData {
  /// A label for whoever edits the scene; not read while the game runs.
  std::string name;
  zel::UiText* label = nullptr;
  std::string ptbr;
  std::string enus;
  ZEL_FIELDS(name, label, ptbr, enus)
};

}  // namespace Zelvarra
