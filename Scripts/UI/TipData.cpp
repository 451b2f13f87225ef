/*
 * Turns the text of a tip document into a TipData, refusing the whole document if one known member
 * is bad.
 */
#include "Scripts/UI/TipData.h"

#include <nlohmann/json.hpp>

namespace Zelvarra {

std::optional<TipData> TipData::Parse(const std::string& text) {
  // The false turns exceptions off: malformed text comes back as a discarded value.
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  TipData t;
  auto str = [&](const char* k, std::string& out) {
    if (!j.contains(k)) return true;
    if (!j[k].is_string()) return false;
    out = j[k].get<std::string>();
    return true;
  };
  auto num = [&](const char* k, int& out) {
    if (!j.contains(k)) return true;
    // A missing member passes and keeps its default, but 320.0 or "320" is refused; 320 is
    // accepted.
    if (!j[k].is_number_integer()) return false;
    const long long v = j[k].get<long long>();
    // A banner wider than any screen is a broken document.
    if (v < 0 || v > 100000) return false;
    out = static_cast<int>(v);
    return true;
  };
  if (!str("message", t.message) || !num("width", t.width) || !str("messageios", t.messageios) ||
      !num("widthios", t.widthios))
    return std::nullopt;
  return t;
}

}  // namespace Zelvarra
