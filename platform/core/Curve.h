#pragma once
/// An authored float curve: keyframes with in and out tangents (cubic Hermite between keys),
/// evaluated at any value and clamped to the first and last key outside them.
///
/// Template form: {"keys": [[time, value, inTangent, outTangent], ...]}; a key of two numbers
/// [time, value] gets a smooth tangent from its neighbours, or a linear one with "mode": "linear".
#include <vector>

namespace zel {

struct CurveKey {
  float time = 0, value = 0, inTangent = 0, outTangent = 0;
};

class Curve {
 public:
  Curve() = default;
  explicit Curve(std::vector<CurveKey> keys) : keys(std::move(keys)) {}
  /// A straight line from (t0, v0) to (t1, v1).
  static Curve Linear(float t0, float v0, float t1, float v1);
  static Curve Constant(float v);
  float Evaluate(float t) const;
  bool empty() const { return keys.empty(); }
  /// Fills in tangents from the neighbours (smooth) or as straight segments (linear).
  void AutoTangents(bool linear);

  /// Sorted by time.
  std::vector<CurveKey> keys;
};

}  // namespace zel
