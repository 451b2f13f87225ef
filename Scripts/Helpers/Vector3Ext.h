#pragma once
// Small vector helpers of the game's scripts.
#include "platform/core/Math.h"

namespace Zelvarra {

struct Vector3Ext {
  /// The vector on the ground plane: (x, 0, z).
  static zel::Vec3 Flat(const zel::Vec3& v) { return {v.x, 0.0f, v.z}; }
};

}  // namespace Zelvarra
