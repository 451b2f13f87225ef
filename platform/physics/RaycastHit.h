#pragma once
#include "platform/core/Math.h"

namespace zel {

class Collider;
class RigidBody;

/// The result of a ray cast.
struct RaycastHit {
  /// World point hit, metres.
  Vec3 point{0.0f};
  /// Unit surface normal at the point.
  Vec3 normal{0.0f};
  /// Distance from the ray origin, metres.
  float distance = 0.0f;
  Collider* collider = nullptr;
  /// The collider's body (null for static colliders).
  RigidBody* body = nullptr;
};

}  // namespace zel
