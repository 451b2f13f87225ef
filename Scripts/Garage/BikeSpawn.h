#pragma once
// The one way a bike template becomes a bike: the ride scene's spawner, the showroom, the ride
// tool and the test rigs all go through it, so a bike that cannot be built fails the same way
// everywhere and a spawned bike is set up the same way everywhere.
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Result.h"

namespace zel {
class Engine;
class Node;
}  // namespace zel

namespace Zelvarra {

class ZelController;
class ZelPlayer;

struct SpawnedBike {
  zel::Node* node = nullptr;
  ZelController* moto = nullptr;
  /// The rider on the bike; null for a bike template without one.
  ZelPlayer* rider = nullptr;
};

struct BikeSpawnOptions {
  /// Ridden from this machine (reads the shared input record).
  bool local = true;
  /// Starts the rider (its pose, its own copy of the bike's meshes). Rigs that set the rider up
  /// by hand leave it off.
  bool startRider = true;
};

/// Instantiates `templatePath` as a root node at `at`/`rot`. An error (and nothing left in the
/// world) for a template that does not load, has no ZelController or no input record.
zel::Result<SpawnedBike> SpawnBike(zel::Engine& engine, const std::string& templatePath, const zel::Vec3& at,
                                   const zel::Quat& rot, BikeSpawnOptions options = {});
/// The same at the template's own position and rotation.
zel::Result<SpawnedBike> SpawnBike(zel::Engine& engine, const std::string& templatePath, BikeSpawnOptions options);

}  // namespace Zelvarra
