#include "Scripts/GameData/GameData.h"

#include <cmath>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/FieldReader.h"
#include <nlohmann/json.hpp>
#include "platform/core/Log.h"
#include "platform/device/Device.h"

namespace Zelvarra {

zel::Result<std::unique_ptr<GameData>> GameData::Load(zel::Engine& engine, const std::string& path) {
  auto r = zel::FieldReader::LoadDataAsset<GameData>(engine, path);
  if (!r) return r;
  auto text = engine.assets().ReadText(path);
  const auto j = nlohmann::json::parse(text ? text.value() : std::string("{}"), nullptr, false);
  if (!j.is_object() || !j.contains("currentUIControl"))
    r.value()->currentUIControl = DefaultUIControl(engine.GetSystem<zel::Device>().TouchScreenPresent());
  return r;
}

void GameData::UpdateSpeed(float speed, int gear) {
  int v = static_cast<int>(std::fabs(speed));
  if (v == lastvel) return;
  lastvel = v;
  onSpeedChanged.Invoke(v, gear);
}

void GameData::SetRespawns(const std::vector<zel::Vec3>& points, const std::vector<zel::Quat>& rotations) {
  respawns = &points;
  dirs = &rotations;
}

RespawnInfo GameData::GetClosestRespawn(const zel::Vec3& position) const {
  // A map without points would index an empty list: stay where asked, upright, and say so.
  if (!respawns || respawns->empty()) {
    zel::Log::Error("Nenhum ponto de respawn no mapa");
    return RespawnInfo{position, zel::Quat(1, 0, 0, 0)};
  }
  size_t best = 0;
  float bestDist = glm::distance((*respawns)[0], position);
  for (size_t i = 1; i < respawns->size(); ++i) {
    float d = glm::distance((*respawns)[i], position);
    if (d < bestDist) {
      bestDist = d;
      best = i;
    }
  }
  RespawnInfo info;
  info.point = (*respawns)[best];
  if (dirs && best < dirs->size()) {
    info.dir = (*dirs)[best];
  } else {
    zel::Log::Error("Direção de respawn ausente para o ponto " + std::to_string(best));
  }
  return info;
}

}  // namespace Zelvarra
