#pragma once
namespace zel {

/// How RigidBody::AddForce / AddTorque interpret their vector.
enum class ForceMode {
  /// N (or N·m): integrated with the mass (inertia) over the next step.
  Force,
  /// m/s² (or rad/s²): like Force but independent of mass (inertia).
  Acceleration,
  /// N·s (or N·m·s): changes the velocity at once, divided by the mass (inertia).
  Impulse,
  /// m/s (or rad/s): added to the velocity at once, independent of mass.
  VelocityChange,
};

}  // namespace zel
