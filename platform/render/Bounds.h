#pragma once
/// Axis-aligned bounding box.
#include <limits>

#include "platform/core/Math.h"

namespace zel {

struct Bounds {
  /// Corners in metres; an empty box has min > max.
  Vec3 min{std::numeric_limits<float>::max()};
  Vec3 max{std::numeric_limits<float>::lowest()};
  bool Empty() const { return min.x > max.x; }
  Vec3 Center() const { return (min + max) * 0.5f; }
  Vec3 Size() const { return Empty() ? Vec3(0) : max - min; }
  /// Half the size.
  Vec3 Extents() const { return Size() * 0.5f; }
  void Encapsulate(const Vec3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  void Encapsulate(const Bounds& b) {
    if (b.Empty()) return;
    Encapsulate(b.min);
    Encapsulate(b.max);
  }
  bool Contains(const Vec3& p) const {
    return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
  }
  /// The box around this one after the affine transform `m`.
  Bounds Transformed(const Mat4& m) const {
    Bounds out;
    if (Empty()) return out;
    for (int i = 0; i < 8; ++i) {
      Vec3 c((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
      out.Encapsulate(Vec3(m * Vec4(c, 1.0f)));
    }
    return out;
  }
};

}  // namespace zel
