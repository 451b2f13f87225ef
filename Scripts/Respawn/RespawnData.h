#pragma once
// A map's respawn points, handed to the shared game state when the map starts.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace Zelvarra {

class GameData;

class RespawnData : public zel::Behaviour {
 public:
  GameData* gameData = nullptr;
  /// World positions.
  std::vector<zel::Vec3> respawnPoints;
  /// One rotation per point.
  std::vector<zel::Quat> respawDir;

  ZEL_FIELDS(gameData, respawnPoints, respawDir)

  void OnStart() override;
  /// Authoring aid: a rotation along the nearest wall around `point` (wall on the left), from
  /// 36 horizontal rays of 50 m.
  zel::Quat FindDir(const zel::Vec3& point);
};

}  // namespace Zelvarra
