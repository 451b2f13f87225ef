/*
 * Passes a map's respawn positions and rotations to the shared game state at start, and offers a
 * helper that works out a rotation along a nearby wall. The helper returns its result and stores
 * nothing.
 */
#include "Scripts/Respawn/RespawnData.h"

#include "Scripts/GameData/GameData.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"

namespace Zelvarra {

void RespawnData::OnStart() {
  if (!gameData) {
    zel::Log::Error("RespawnData sem gameData em " + node()->Path());
    return;
  }
  // Only logged: the lists are still handed over as they are. More directions than points brings
  // no message.
  if (respawnPoints.empty() || respawDir.size() < respawnPoints.size())
    zel::Log::Error("RespawnData: pontos de respawn vazios ou sem direção em " + node()->Path());
  gameData->SetRespawns(*this, respawnPoints, respawDir);
}

zel::Quat RespawnData::FindDir(const zel::Vec3& point) {
  auto& world = engine().GetSystem<zel::PhysicsWorld>();
  float best = std::numeric_limits<float>::infinity();
  float bestAngle = 0.0f;
  for (int i = 0; i < 36; ++i) {
    const float angle = 10.0f * static_cast<float>(i);
    const zel::Vec3 dir = zel::AngleAxis(angle, zel::kUp) * zel::kForward;
    zel::RaycastHit hit;
    if (world.Raycast(point, dir, hit, 50.0f) && hit.distance < best) {
      best = hit.distance;
      bestAngle = angle;
    }
  }
  // A quarter turn on from the nearest hit gives the heading along the wall: a hit at 30 degrees
  // gives 120. With no hit at all bestAngle is still 0, so the result is 90.
  return zel::LookRotation(zel::AngleAxis(bestAngle + 90.0f, zel::kUp) * zel::kForward, zel::kUp);
}

}  // namespace Zelvarra
