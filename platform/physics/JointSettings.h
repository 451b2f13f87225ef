#pragma once
/// Small authored records shared by the joints.
#include <limits>

#include <string>
#include <vector>

#include "platform/core/Reflect.h"

namespace zel {

/// Angle limits in degrees.
struct JointLimits {
  float min = 0.0f;
  float max = 0.0f;
  ZEL_FIELDS(min, max)
};

/// A velocity motor.
struct JointMotor {
  /// deg/s.
  float targetVelocity = 0.0f;
  /// Maximum torque, N·m.
  float force = 0.0f;
  ZEL_FIELDS(targetVelocity, force)
};

/// A position drive along one axis: F = spring * (target - x) - damper * v, |F| <= maximumForce.
struct JointDrive {
  /// N/m.
  float spring = 0.0f;
  /// N·s/m.
  float damper = 0.0f;
  /// N; the default is unlimited.
  float maximumForce = std::numeric_limits<float>::max();
  ZEL_FIELDS(spring, damper, maximumForce)
};

/// Freedom of one axis of a ConfigurableJoint.
enum class JointMotion { Locked = 0, Limited = 1, Free = 2 };

}  // namespace zel
