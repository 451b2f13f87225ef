#pragma once
// What a respawn query returns: a world position and the rotation to stand the bike in.
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Reflect.h"

namespace Zelvarra {

struct RespawnInfo {
  /// World position in metres.
  zel::Vec3 point{0.0f};
  zel::Quat dir{1, 0, 0, 0};

  ZEL_FIELDS(point, dir)
};

}  // namespace Zelvarra
