#pragma once
#include "platform/core/FieldReader.h"
#include "platform/physics/Collider.h"

namespace zel {

class SphereCollider : public Collider {
 public:
  /// Metres, scaled by the largest axis of the node's scale.
  float radius = 0.5f;
  /// Local offset, metres.
  Vec3 center{0.0f};
  ZEL_FIELDS(isTrigger, material, radius, center)
  void CheckFields(FieldReader& r) const {
  r.Positive("radius", radius);
  }

  std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale, Vec3& offset) override;
  float Volume(const Vec3& scale) const override;
};

}  // namespace zel
