/*
 * Describes a box by its full edge lengths, requires every side to be positive when the fields are
 * checked, and derives the shape and volume from the node's scale.
 */
#pragma once
#include "platform/core/FieldReader.h"
#include "platform/physics/Collider.h"

namespace zel {

class BoxCollider : public Collider {
 public:
  /// Full edge lengths, metres.
  Vec3 size{1.0f};
  /// Local offset, metres.
  Vec3 center{0.0f};
  ZEL_FIELDS(isTrigger, material, size, center)
  void CheckFields(FieldReader& r) const {
  r.Require(size.x > 0 && size.y > 0 && size.z > 0, "size", "each side must be greater than 0");
  }

  std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale, Vec3& offset) override;
  float Volume(const Vec3& scale) const override;
};

}  // namespace zel
