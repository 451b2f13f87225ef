#pragma once
#include "platform/physics/Collider.h"

namespace zel {

class BoxCollider : public Collider {
 public:
  /// Full edge lengths, metres.
  Vec3 size{1.0f};
  /// Local offset, metres.
  Vec3 center{0.0f};
  ZEL_FIELDS(isTrigger, material, size, center)

  std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale, Vec3& offset) override;
  float Volume(const Vec3& scale) const override;
};

}  // namespace zel
