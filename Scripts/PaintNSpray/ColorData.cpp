#include "Scripts/PaintNSpray/ColorData.h"

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

namespace Zelvarra {

namespace {

// Numbers held as 32-bit floats: parsed with strtof and written as the shortest text that reads
// back to the same float, so a colour survives the store and the network bit for bit.
using ColorJson =
    nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

constexpr const char* kSlots[3] = {"c0", "c1", "c2"};
constexpr const char* kChannels[4] = {"r", "g", "b", "a"};

ColorJson ToObject(const zel::Color& c) {
  ColorJson j = ColorJson::object();
  for (int i = 0; i < 4; ++i) j[kChannels[i]] = c[i];
  return j;
}

bool FromObject(const ColorJson& j, zel::Color& out) {
  if (!j.is_object()) return false;
  for (int i = 0; i < 4; ++i) {
    auto it = j.find(kChannels[i]);
    if (it == j.end() || !it->is_number()) return false;
    const float v = it->get<float>();
    // Written so that NaN fails too.
    if (!(v >= 0.0f && v <= 1.0f)) return false;
    out[i] = v;
  }
  return true;
}

}  // namespace

std::string ColorData::ToJson() const {
  ColorJson j = ColorJson::object();
  const zel::Color* slots[3] = {&c0, &c1, &c2};
  for (int k = 0; k < 3; ++k) j[kSlots[k]] = ToObject(*slots[k]);
  return j.dump();
}

std::optional<ColorData> ColorData::FromJson(const std::string& text) {
  // Without exceptions: a number beyond float's range reads as a failed parse.
  ColorJson j = ColorJson::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  ColorData d;
  zel::Color* slots[3] = {&d.c0, &d.c1, &d.c2};
  for (int k = 0; k < 3; ++k) {
    auto it = j.find(kSlots[k]);
    if (it == j.end() || !FromObject(*it, *slots[k])) return std::nullopt;
  }
  return d;
}

}  // namespace Zelvarra
