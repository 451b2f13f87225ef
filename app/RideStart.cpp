#include "app/RideStart.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cstdio>
#include <string>

#include "app/MixRecorder.h"
#include "app/RideDirector.h"
#include "Scripts/GameTypes.h"
#include "Scripts/Garage/GarageSpawn.h"
#include "Scripts/InputHUB/InputHUB.h"
#include "Scripts/Multiplayer/New/LocalRideSpawner.h"
#include "Scripts/Multiplayer/New/RideSceneTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"

namespace zelapp {

namespace {

bool Fail(const std::string& msg) {
  std::fprintf(stderr, "zelvarra: %s\n", msg.c_str());
  return false;
}

template <class T>
T* FindInScene(zel::Scene* scene) {
  if (!scene) return nullptr;
  for (zel::Node* root : scene->RootNodes())
    if (T* c = root->GetComponentInChildren<T>()) return c;
  return nullptr;
}

}  // namespace

bool AsksForTelemetry(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a(argv[i]);
    if (a == "--telemetry" || a.rfind("--telemetry=", 0) == 0) return true;
  }
  return false;
}

void AddRideOptions(CLI::App& cli, RideOptions& o) {
  cli.add_option("--map", o.map, "Map index: 0 the neighbourhood, 1 the circuit")->check(CLI::NonNegativeNumber);
  cli.add_option("--bike", o.bike, "Index in the bike list (0 first)");
  cli.add_option("--autopilot", o.autopilot, "Ride without a player: wheelie, wheelie:DEGREES (the pitch held) or cruise:KMH (headless: wheelie)");
  cli.add_option("--crash-at", o.crashAt, "With the autopilot: loop the bike over backwards from this game time, s");
  cli.add_option("--trick-at", o.trickAt, "With the autopilot: from this game time, press the trick in a wheelie until the rider takes it, s");
  cli.add_option("--auto-reset", o.autoReset,
                 "Press reset this many seconds after the fall screen shows (headless: 2; negative: never)");
  cli.add_flag("--fpv", o.firstPerson, "Start in the first-person view");
  cli.add_option("--audio-out", o.audioOut, "Record the ride's mix into this WAV file");
}

bool StartRide(zel::Engine& engine, RideOptions& o, bool headless) {
  Zelvarra::RegisterGameTypes();
  Zelvarra::RegisterRideSceneTypes();
  Zelvarra::RegisterGameLoaders(engine);

  if (headless && o.autopilot.empty()) o.autopilot = "wheelie";
  if (headless && o.autoReset < 0) o.autoReset = 2.0f;
  Zelvarra::BikeAutopilot pilot;
  if (!o.autopilot.empty()) {
    auto p = Zelvarra::BikeAutopilot::Parse(o.autopilot);
    if (!p) return Fail(p.error());
    pilot = p.value();
  }

  if (!o.audioOut.empty() && !engine.GetSystem<MixRecorder>().Start(o.audioOut))
    return Fail("não foi possível criar " + o.audioOut);

  auto& scenes = engine.scenes();
  auto game = scenes.LoadSceneNow("GAME");
  if (!game) return Fail("cena GAME: " + game.error());
  const std::string mapName = "MAP" + std::to_string(o.map);
  auto map = scenes.LoadSceneNow(mapName, zel::LoadMode::Additive);
  if (!map) return Fail("mapa " + mapName + ": " + map.error());
  // New objects (the bike) belong to the map, and its lighting is the ride's.
  scenes.SetActiveScene(map.value());

  auto* spawner = FindInScene<Zelvarra::LocalRideSpawner>(game.value());
  auto* garage = Zelvarra::GarageSpawn::instance;
  if (!spawner || !garage || !garage->garage) return Fail("cena GAME sem LocalRideSpawner ou GarageSpawn");
  const auto& bikes = garage->garage->bikes;
  if (o.bike < 0 || static_cast<size_t>(o.bike) >= bikes.size())
    return Fail("moto " + std::to_string(o.bike) + " fora da lista (0.." + std::to_string(bikes.size() - 1) + ")");
  spawner->bikeIndex = o.bike;

  if (!o.autopilot.empty())
    if (auto* hub = FindInScene<Zelvarra::InputHUB>(game.value())) hub->SetEnabled(false);

  auto* director = engine.CreateNode("RideDirector")->AddComponent<RideDirector>();
  director->spawner = spawner;
  director->usePilot = !o.autopilot.empty();
  director->pilot = pilot;
  director->crashAt = o.crashAt;
  director->trickAt = o.trickAt;
  director->autoReset = o.autoReset;
  director->firstPerson = o.firstPerson;
  director->report = headless;
  return true;
}

int RunHeadlessRide(zel::Engine& engine, float seconds) {
  RideDirector* director = nullptr;
  if (zel::Scene* s = engine.scenes().ActiveScene())
    for (zel::Node* root : s->RootNodes())
      if (!director) director = root->GetComponent<RideDirector>();
  const float dt = 1.0f / 60.0f;
  int lastSecond = 0;
  while (engine.time.time + 1e-4f < seconds) {
    engine.Frame(dt);
    const int s = static_cast<int>(engine.time.time + 1e-4f);
    if (s != lastSecond) {
      lastSecond = s;
      if (director) director->PrintStatus();
    }
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace zelapp
