#pragma once
/// A static height field. Sample (i, j) (i along x, j along z) stands at local
/// (i * size.x / (width - 1), heights[j * width + i], j * size.z / (depth - 1)).
#include "platform/physics/Collider.h"

namespace zel {

class TerrainCollider : public Collider {
 public:
  /// Samples along x, at least 2.
  int width = 2;
  /// Samples along z, at least 2.
  int depth = 2;
  /// Extent along x and z in metres (y unused).
  Vec3 size{10.0f, 0.0f, 10.0f};
  /// width * depth heights in metres, row by row along z.
  std::vector<float> heights;
  ZEL_FIELDS(isTrigger, material, width, depth, size, heights)

  std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale, Vec3& offset) override;
  float Volume(const Vec3&) const override { return 0.0f; }
  bool StaticOnly() const override { return true; }

 private:
  std::vector<float> data_;
};

}  // namespace zel
