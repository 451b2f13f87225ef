#pragma once
#include "platform/core/FieldReader.h"
#include "platform/physics/Collider.h"

namespace zel {

class CapsuleCollider : public Collider {
 public:
  /// Metres.
  float radius = 0.5f;
  /// Total length including both caps, metres (at least 2 * radius).
  float height = 2.0f;
  /// Axis of the length: 0 = x, 1 = y, 2 = z.
  int direction = 1;
  /// Local offset, metres.
  Vec3 center{0.0f};
  ZEL_FIELDS(isTrigger, material, radius, height, direction, center)
  void CheckFields(FieldReader& r) const {
  r.Positive("radius", radius);
  r.AtLeast("height", height, 0.0f);
  r.Within("direction", direction, 0, 2);
  }

  std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale, Vec3& offset) override;
  float Volume(const Vec3& scale) const override;
};

}  // namespace zel
