#include "app/RideTool.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/GameData/GameData.h"
#include "Scripts/GameTypes.h"
#include "Scripts/Garage/Base/GarageData.h"
#include "Scripts/InputHUB/InputData.h"
#include "Scripts/Respawn/RespawnData.h"
#include "Scripts/Zelvarra/Bike/BikeAutopilot.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"

namespace zelapp {
namespace {

using Zelvarra::ZelController;

struct ScriptRow {
  float t = 0, throttle = 0, steering = 0;
  bool wheelie = false;
  float revving = 0;
};

bool ParseFloat(const std::string& s, float& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtof(s.c_str(), &end);
  return end && *end == '\0' && std::isfinite(out);
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

zel::Result<std::vector<ScriptRow>> ReadScript(const std::string& path) {
  std::ifstream f(path);
  if (!f) return zel::Error{"roteiro não encontrado: " + path};
  std::string line;
  if (!std::getline(f, line) || Trim(line) != "t,throttle,steering,wheelie,revving")
    return zel::Error{path + ": o cabeçalho deve ser t,throttle,steering,wheelie,revving"};
  std::vector<ScriptRow> rows;
  int lineNo = 1;
  while (std::getline(f, line)) {
    ++lineNo;
    line = Trim(line);
    if (line.empty()) continue;
    std::vector<std::string> cells;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, ',')) cells.push_back(Trim(cell));
    if (!line.empty() && line.back() == ',') cells.push_back("");
    const std::string where = path + " linha " + std::to_string(lineNo);
    if (cells.size() != 5) return zel::Error{where + ": esperadas 5 colunas"};
    ScriptRow r;
    float wheelie = 0;
    if (!ParseFloat(cells[0], r.t) || !ParseFloat(cells[1], r.throttle) || !ParseFloat(cells[2], r.steering) ||
        !ParseFloat(cells[4], r.revving))
      return zel::Error{where + ": número inválido"};
    if (cells[3] == "true") wheelie = 1;
    else if (cells[3] == "false") wheelie = 0;
    else if (!ParseFloat(cells[3], wheelie) || (wheelie != 0 && wheelie != 1))
      return zel::Error{where + ": wheelie deve ser 0 ou 1"};
    r.wheelie = wheelie != 0;
    if (r.t < 0 || (!rows.empty() && r.t < rows.back().t)) return zel::Error{where + ": tempos fora de ordem"};
    rows.push_back(r);
  }
  return rows;
}

int Fail(const std::string& msg) {
  std::fprintf(stderr, "zelvarra: %s\n", msg.c_str());
  return 2;
}

}  // namespace

bool RideToolWanted(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view a(argv[i]);
    if (a == "--map" || a.rfind("--map=", 0) == 0) return true;
  }
  return false;
}

int RunRideTool(int argc, char** argv) {
  CLI::App cli{"Zelvarra ride tool: one bike on a map, headless, with telemetry"};
  bool headless = false;
  std::string map, script, autopilot, telemetry;
  int bikeIndex = 0;
  float duration = 10.0f;
  cli.add_flag("--headless", headless, "Run without a window (rides always run headless)");
  cli.add_option("--map", map, "Map scene name, e.g. MAP_TEST")->required();
  cli.add_option("--bike", bikeIndex, "Index in the bike list")->required();
  cli.add_option("--duration", duration, "Seconds of game time to ride")->required();
  auto* scriptOpt = cli.add_option("--script", script, "CSV t,throttle,steering,wheelie,revving");
  cli.add_option("--autopilot", autopilot, "cruise:KMH or wheelie")->excludes(scriptOpt);
  cli.add_option("--telemetry", telemetry, "CSV written with one row per physics step")->required();
  CLI11_PARSE(cli, argc, argv);
  if (!(duration > 0)) return Fail("--duration deve ser positivo");

  std::vector<ScriptRow> rows;
  if (!script.empty()) {
    auto r = ReadScript(script);
    if (!r) return Fail(r.error());
    rows = std::move(r.value());
  }
  Zelvarra::BikeAutopilot pilot;
  const bool usePilot = !autopilot.empty();
  if (usePilot) {
    auto p = Zelvarra::BikeAutopilot::Parse(autopilot);
    if (!p) return Fail(p.error());
    pilot = p.value();
  }

  Zelvarra::RegisterGameTypes();
  zel::EngineSettings settings;
  settings.headless = true;
  zel::Engine engine(settings);

  Zelvarra::RegisterGameLoaders(engine);
  auto& assets = engine.assets();
  auto garage = assets.Load<Zelvarra::GarageData>("garage/GarageData.json");
  if (!garage) return Fail("lista de motos: " + garage.error());
  const auto& bikes = garage.value()->bikes;
  if (bikeIndex < 0 || static_cast<size_t>(bikeIndex) >= bikes.size())
    return Fail("moto " + std::to_string(bikeIndex) + " fora da lista (0.." + std::to_string(bikes.size()) + ")");

  // Map names are scene names: letters, digits and underscores only, so no path can sneak in.
  for (char c : map)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return Fail("nome de mapa inválido: " + map);
  if (map.empty()) return Fail("nome de mapa vazio");
  auto scene = engine.scenes().LoadSceneNow(map);
  if (!scene) return Fail("mapa '" + map + "': " + scene.error());

  Zelvarra::RespawnData* respawn = nullptr;
  for (zel::Node* root : scene.value()->RootNodes())
    if (!respawn) respawn = root->GetComponentInChildren<Zelvarra::RespawnData>();
  if (!respawn || respawn->respawnPoints.empty() || !respawn->gameData)
    return Fail("mapa '" + map + "' sem pontos de respawn");
  respawn->gameData->SetRespawns(*respawn, respawn->respawnPoints, respawn->respawDir);
  const Zelvarra::RespawnInfo start = respawn->gameData->GetClosestRespawn({0, 1, 0});

  auto bikeNode = engine.Instantiate(bikes[static_cast<size_t>(bikeIndex)].prefabGame, nullptr, start.point, start.dir);
  if (!bikeNode) return Fail("moto " + std::to_string(bikeIndex) + ": " + bikeNode.error());
  auto* bike = bikeNode.value()->GetComponent<ZelController>();
  if (!bike || !bike->inputdata) return Fail("moto " + std::to_string(bikeIndex) + ": sem ZelController com inputdata");
  bike->localplayer = true;
  // The local rider starts as the networked player starts it: flagged local first.
  if (bike->player) {
    bike->player->localplayer = true;
    bike->player->StartPlayer();
  }
  Zelvarra::InputData& in = *bike->inputdata;
  in = Zelvarra::InputData{};

  std::FILE* out = std::fopen(telemetry.c_str(), "w");
  if (!out) return Fail("não foi possível escrever " + telemetry);
  std::fprintf(out,
               "t,x,y,z,speedKmh,currGear,currentGear,visualGear,rpmN,in_acceleration,in_steering,in_wheelie,"
               "onWheelie,wheelieAngle,leanAngle,crashed\n");

  // One physics step per frame, so every row is one step.
  const float dt = engine.time.fixedDeltaTime;
  size_t next = 0;
  const long steps = static_cast<long>(duration / dt + 0.5f);
  for (long i = 0; i < steps; ++i) {
    const float now = engine.time.time;
    if (usePilot) {
      pilot.Drive(*bike, in, dt);
    } else {
      while (next < rows.size() && rows[next].t <= now + 1e-6f) {
        const ScriptRow& r = rows[next++];
        in.throttle = r.throttle;
        in.steering = r.steering;
        in.wheelie = r.wheelie;
        in.revving = r.revving;
      }
    }
    engine.Frame(dt);
    const zel::Vec3 p = bike->node()->Position();
    std::fprintf(out, "%.3f,%.4f,%.4f,%.4f,%.3f,%d,%d,%d,%.4f,%.4f,%.4f,%d,%d,%.3f,%.3f,%d\n", engine.time.fixedTime,
                 p.x, p.y, p.z, bike->speedKmh, bike->currGear, bike->currentGear, bike->visualGear, bike->rpmN,
                 bike->in_acceleration, bike->in_steering, bike->in_wheelie ? 1 : 0, bike->onWheelie ? 1 : 0,
                 bike->wheelieAngle, bike->leanAngle, bike->crashed ? 1 : 0);
  }
  const bool ok = std::fclose(out) == 0;
  if (!ok) return Fail("erro ao gravar " + telemetry);
  std::printf("passeio: %s, moto %d, %.1f s, %.1f km/h no fim%s\n", map.c_str(), bikeIndex, engine.time.time,
              bike->speedKmh, bike->crashed ? ", caída" : "");
  return 0;
}

}  // namespace zelapp
