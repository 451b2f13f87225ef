#pragma once
/// An authored colour gradient over 0..1: keys of time and colour, blended linearly between
/// keys and clamped outside them. Template form: {"keys": [{"time": 0, "color": "#ff0000"}, ...]}.
#include <algorithm>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Reflect.h"

namespace zel {

struct GradientKey {
  float time = 0;
  Color color{1, 1, 1, 1};
  ZEL_FIELDS(time, color)
};

struct Gradient {
  /// Sorted by time.
  std::vector<GradientKey> keys;
  ZEL_FIELDS(keys)

  Color Evaluate(float t) const {
    if (keys.empty()) return Color(1, 1, 1, 1);
    if (t <= keys.front().time) return keys.front().color;
    if (t >= keys.back().time) return keys.back().color;
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const GradientKey& k) { return x < k.time; });
    const GradientKey& b = *it;
    const GradientKey& a = *(it - 1);
    float span = b.time - a.time;
    float s = span > 0 ? (t - a.time) / span : 1.0f;
    return Color(glm::mix(glm::vec4(a.color), glm::vec4(b.color), s));
  }
};

}  // namespace zel
