#pragma once
#include <span>

#include "platform/core/Math.h"

namespace zel {

class Collider;
class RigidBody;

/// One point of a contact, in world space.
struct ContactPoint {
  /// Metres, world.
  Vec3 point{0.0f};
  /// Unit normal pointing from the other collider toward this one.
  Vec3 normal{0.0f};
  /// Metres; negative when the shapes overlap.
  float separation = 0.0f;
};

/// A contact pair that began in the last physics step, seen from one side ("this").
/// Valid only during the OnContact call.
struct Contact {
  /// The other collider.
  Collider* collider = nullptr;
  /// The other collider's body (null when it is static).
  RigidBody* otherBody = nullptr;
  /// This side's collider.
  Collider* thisCollider = nullptr;
  /// This side's body (null when it is static).
  RigidBody* thisBody = nullptr;
  /// Total impulse the other side put on this side during the step, summed over every contact
  /// point of the pair (normal and friction), N·s.
  Vec3 impulse{0.0f};
  /// |impulse|, N·s.
  float impulseMagnitude = 0.0f;
  /// Velocity of the other side minus this side at the first contact point, taken before the
  /// step (the closing speed), m/s.
  Vec3 relativeVelocity{0.0f};
  /// The pair's contact points after the step.
  std::span<const ContactPoint> points;
};

}  // namespace zel
