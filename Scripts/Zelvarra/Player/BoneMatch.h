#pragma once
// A bone of the animated rider and the ragdoll bone that takes its pose.
#include "platform/core/Reflect.h"

namespace zel {
class Node;
}

namespace Zelvarra {

struct BoneMatch {
  /// Bone of the animated rider.
  zel::Node* origin = nullptr;
  /// The matching bone of the ragdoll.
  zel::Node* target = nullptr;
  ZEL_FIELDS(origin, target)
};

}  // namespace Zelvarra
