/*
 * Prints a bike's current state as one CSV line, its last value the nose-up rate taken from the
 * rigid body, with the values in the order of kTelemetryHeader, so a new column must go to the
 * same place in both.
 */
#include "app/Telemetry.h"

#include <glm/glm.hpp>

#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/physics/RigidBody.h"

namespace zelapp {

float PitchRate(const Zelvarra::ZelController& bike) {
  // Without a body the row is still complete, with 0 as its last value.
  if (!bike.rb) return 0.0f;
  // The nose rises turning about the bike's left.
  return glm::degrees(glm::dot(bike.rb->angularVelocity(), -bike.node()->Right()));
}

void WriteTelemetryRow(std::FILE* out, const zel::Engine& engine, const Zelvarra::ZelController& bike) {
  const zel::Vec3 p = bike.node()->Position();
  std::fprintf(out, "%.3f,%.4f,%.4f,%.4f,%.3f,%d,%d,%d,%.4f,%.4f,%.4f,%d,%d,%.3f,%.3f,%d,%.3f\n",
               engine.time.fixedTime, p.x, p.y, p.z, bike.speedKmh, bike.currGear, bike.currentGear, bike.visualGear,
               bike.rpmN, bike.in_acceleration, bike.in_steering, bike.in_wheelie ? 1 : 0, bike.onWheelie ? 1 : 0,
               bike.wheelieAngle, bike.leanAngle, bike.crashed ? 1 : 0, PitchRate(bike));
}

}  // namespace zelapp
