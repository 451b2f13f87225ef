/*
 * Evaluates curves by finding the two keys around a time and blending their values and tangents
 * with cubic Hermite weights. The search relies on the keys being sorted by time.
 */
#include "platform/core/Curve.h"

#include <algorithm>

namespace zel {

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
  // Two equal times give slope 0 instead of a division by zero.
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return Curve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

Curve Curve::Constant(float v) { return Curve({{0, v, 0, 0}}); }

float Curve::Evaluate(float t) const {
  if (keys.empty()) return 0.0f;
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const CurveKey& k) { return x < k.time; });
  const CurveKey& k1 = *it;
  const CurveKey& k0 = *(it - 1);
  float dt = k1.time - k0.time;
  if (dt <= 0.0f) return k1.value;
  float s = (t - k0.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  // Tangents are slopes per unit of time, so dt scales them to the segment. Linear(0, 0, 2, 4) at
  // t = 1 gives 0.5 + 2 - 0.5 = 2.
  float h00 = 2 * s3 - 3 * s2 + 1;
  float h10 = s3 - 2 * s2 + s;
  float h01 = -2 * s3 + 3 * s2;
  float h11 = s3 - s2;
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

void Curve::AutoTangents(bool linear) {
  const size_t n = keys.size();
  for (size_t i = 0; i < n; ++i) {
    float inT = 0, outT = 0;
    if (linear) {
      if (i > 0) inT = (keys[i].value - keys[i - 1].value) / std::max(1e-6f, keys[i].time - keys[i - 1].time);
      if (i + 1 < n) outT = (keys[i + 1].value - keys[i].value) / std::max(1e-6f, keys[i + 1].time - keys[i].time);
    } else if (i > 0 && i + 1 < n) {
      // In smooth mode the first and last key keep flat tangents.
      inT = outT = (keys[i + 1].value - keys[i - 1].value) / std::max(1e-6f, keys[i + 1].time - keys[i - 1].time);
    }
    keys[i].inTangent = inT;
    keys[i].outTangent = outT;
  }
}

}  // namespace zel
