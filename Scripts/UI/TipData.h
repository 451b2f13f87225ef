#pragma once
// The tip document on the web server. Members left out read as empty text or 0.
#include <optional>
#include <string>

#include "platform/core/Reflect.h"

namespace Zelvarra {

struct TipData {
  std::string message;
  /// Banner width in canvas units; 0: no banner.
  int width = 0;
  /// For the iOS build; not read here.
  std::string messageios;
  int widthios = 0;
  ZEL_FIELDS(message, width, messageios, widthios)

  /// Reads a tip document; nothing when it is not a JSON object or a member has the wrong type.
  static std::optional<TipData> Parse(const std::string& text);
};

}  // namespace Zelvarra
