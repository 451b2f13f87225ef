#pragma once
#include <string>
#include <vector>

#include "platform/core/Reflect.h"

namespace zel {

/// Surface of a collider. Two touching surfaces use the average of their values.
struct PhysicsMaterial {
  /// Coulomb friction coefficient, 0.. (0.6: rubber-ish on asphalt-ish).
  float friction = 0.6f;
  /// Restitution 0..1 (0: no bounce).
  float bounciness = 0.0f;
  ZEL_FIELDS(friction, bounciness)
};

}  // namespace zel
