/*
 * Holds the ride's shared state: it turns a stream of speeds into events on whole-number changes
 * and picks the respawn point nearest a position. The respawn arrays are borrowed from the map's
 * component, so SetRespawns has to run before GetClosestRespawn can find a point. Loading fills in
 * a control scheme suited to the device when the file names none.
 */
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
  // A missing key and a written 0 both leave currentUIControl at 0, so the raw JSON is asked which
  // it was.
  if (!j.is_object() || !j.contains("currentUIControl"))
    r.value()->currentUIControl = DefaultUIControl(engine.GetSystem<zel::Device>().TouchScreenPresent());
  return r;
}

void GameData::UpdateSpeed(float speed, int gear) {
  // A NaN or huge speed (a body flung by a bad step) has no int: read as 0 or the cap.
  const float a = std::fabs(speed);
  // The negated test also catches NaN, for which a >= 0 is false. The cast drops the fraction:
  // -42.7 gives 42.
  const int v = !(a >= 0.0f) ? 0 : a < 1e6f ? static_cast<int>(a) : 1000000;
  if (v == lastvel) return;
  lastvel = v;
  onSpeedChanged.Invoke(v, gear);
}

void GameData::SetRespawns(const zel::Component& owner, const std::vector<zel::Vec3>& points,
                           const std::vector<zel::Quat>& rotations) {
  // Only addresses are kept, so both vectors must stay in place for as long as the owner lives.
  respawnOwner_ = &owner;
  respawns_ = &points;
  dirs_ = &rotations;
}

RespawnInfo GameData::GetClosestRespawn(const zel::Vec3& position) const {
  // A map without points would index an empty list: stay where asked, upright, and say so.
  const std::vector<zel::Vec3>* points = respawns();
  const std::vector<zel::Quat>* rotations = dirs();
  if (!points || points->empty()) {
    zel::Log::Error("Nenhum ponto de respawn no mapa");
    return RespawnInfo{position, zel::Quat(1, 0, 0, 0)};
  }
  size_t best = 0;
  float bestDist = glm::distance((*points)[0], position);
  for (size_t i = 1; i < points->size(); ++i) {
    float d = glm::distance((*points)[i], position);
    // Strictly less keeps the first of equals: distances 5, 3, 3 pick index 1.
    if (d < bestDist) {
      bestDist = d;
      best = i;
    }
  }
  RespawnInfo info;
  info.point = (*points)[best];
  // The two arrays may differ in length; without a matching rotation, dir keeps its identity
  // default.
  if (rotations && best < rotations->size()) {
    info.dir = (*rotations)[best];
  } else {
    zel::Log::Error("Direção de respawn ausente para o ponto " + std::to_string(best));
  }
  return info;
}

}  // namespace Zelvarra
