#pragma once
// A bike's three paint colours as stored under bikeID + "_colordata" and sent to other players:
// {"c0":{"r":1.0,"g":0.0,"b":0.0,"a":1.0},"c1":{...},"c2":{...}}, members in this order. Every
// number reads back to the same 32-bit float.
#include <optional>
#include <string>

#include "platform/core/Math.h"

namespace Zelvarra {

struct ColorData {
  zel::Color c0{1, 1, 1, 1};
  zel::Color c1{1, 1, 1, 1};
  zel::Color c2{1, 1, 1, 1};

  std::string ToJson() const;
  /// Nothing for text that is not such an object or holds a channel outside 0..1 (the text comes
  /// from the store or from another player).
  static std::optional<ColorData> FromJson(const std::string& text);
};

}  // namespace Zelvarra
