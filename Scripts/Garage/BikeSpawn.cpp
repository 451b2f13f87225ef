/*
 * Turns a template path into a ready bike in two stages: the engine instantiates it, then a shared
 * step checks its parts, sets the local flags and, if asked, starts the rider. Both public
 * overloads feed that step and differ only in placement. The caller gets either a filled record or
 * an error text.
 */
#include "Scripts/Garage/BikeSpawn.h"

#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "Scripts/Zelvarra/Player/ZelPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"

namespace Zelvarra {

namespace {

zel::Result<SpawnedBike> SetUp(zel::Engine& engine, zel::Result<zel::Node*> made, const std::string& templatePath,
                               BikeSpawnOptions options) {
  if (!made) return zel::Error{made.error()};  // it names the file already
  SpawnedBike out;
  out.node = made.value();
  out.moto = out.node->GetComponent<ZelController>();
  // The controller is tested first because the input record is read through it.
  const char* missing = !out.moto ? "sem ZelController" : !out.moto->inputdata ? "sem inputdata" : nullptr;
  if (missing) {
    // The node already stands in the world here, so it goes before the error is returned.
    engine.Destroy(out.node);
    return zel::Error{templatePath + ": " + missing};
  }
  out.moto->localplayer = options.local;
  out.rider = out.moto->player;
  if (out.rider && options.startRider) {
    // Flagged local before it starts, as the networked player starts it.
    out.rider->localplayer = options.local;
    out.rider->StartPlayer();
  }
  return out;
}

}  // namespace

zel::Result<SpawnedBike> SpawnBike(zel::Engine& engine, const std::string& templatePath, const zel::Vec3& at,
                                   const zel::Quat& rot, BikeSpawnOptions options) {
  return SetUp(engine, engine.Instantiate(templatePath, nullptr, at, rot), templatePath, options);
}

zel::Result<SpawnedBike> SpawnBike(zel::Engine& engine, const std::string& templatePath, BikeSpawnOptions options) {
  return SetUp(engine, engine.Instantiate(templatePath, nullptr), templatePath, options);
}

}  // namespace Zelvarra
