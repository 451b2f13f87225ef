#include "app/RideStart.h"

#include <cstdio>
#include <string>

#include "app/ExitCode.h"
#include "app/HeadlessLoop.h"
#include "app/MapArgument.h"
#include "app/MixRecorder.h"
#include "app/RideDirector.h"
#include "Scripts/Garage/GarageSpawn.h"
#include "Scripts/InputHUB/InputHUB.h"
#include "Scripts/Multiplayer/New/LocalRideSpawner.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"

namespace zelapp {

namespace {

template <class T>
T* FindInScene(zel::Scene* scene) {
  if (!scene) return nullptr;
  for (zel::Node* root : scene->RootNodes())
    if (T* c = root->GetComponentInChildren<T>()) return c;
  return nullptr;
}

}  // namespace

int StartRide(zel::Engine& engine, RideOptions& o) {
  const bool headless = engine.headless();
  if (headless && o.autopilot.empty()) o.autopilot = "wheelie";
  if (headless && o.autoReset < 0 && !o.autoResetGiven) o.autoReset = 2.0f;
  Zelvarra::BikeAutopilot pilot;
  if (!o.autopilot.empty()) {
    auto p = Zelvarra::BikeAutopilot::Parse(o.autopilot);
    if (!p) return Fail(ExitCode::Usage, "--autopilot: " + p.error());
    pilot = p.value();
  }

  if (!o.audioOut.empty() && !engine.GetSystem<MixRecorder>().Start(o.audioOut))
    return Fail(ExitCode::File, "--audio-out: cannot write " + o.audioOut);

  auto& scenes = engine.scenes();
  auto mapName = MapScene(scenes, o.map);
  if (!mapName) return Fail(ExitCode::Usage, "--map: " + mapName.error());
  auto game = scenes.LoadSceneNow("GAME");
  if (!game) return Fail(ExitCode::Content, "scene GAME: " + game.error());
  auto map = scenes.LoadSceneNow(mapName.value(), zel::LoadMode::Additive);
  if (!map) return Fail(ExitCode::Content, "map " + mapName.value() + ": " + map.error());
  // New objects (the bike) belong to the map, and its lighting is the ride's.
  scenes.SetActiveScene(map.value());

  auto* spawner = FindInScene<Zelvarra::LocalRideSpawner>(game.value());
  auto* garage = Zelvarra::GarageSpawn::instance;
  if (!spawner || !garage || !garage->garage)
    return Fail(ExitCode::Content, "scene GAME has no LocalRideSpawner or GarageSpawn");
  const auto& bikes = garage->garage->bikes;
  if (o.bike < 0 || static_cast<size_t>(o.bike) >= bikes.size())
    return Fail(ExitCode::Usage, "--bike: no bike " + std::to_string(o.bike) + " in the list (0.." +
                                     std::to_string(bikes.size() - 1) + ")");
  spawner->bikeIndex = o.bike;

  if (!o.autopilot.empty())
    if (auto* hub = FindInScene<Zelvarra::InputHUB>(game.value())) hub->SetEnabled(false);

  auto* director = engine.CreateNode("RideDirector")->AddComponent<RideDirector>();
  director->spawner = spawner;
  director->pilot.usePilot = !o.autopilot.empty();
  director->pilot.pilot = pilot;
  director->pilot.crashAt = o.crashAt;
  director->pilot.trickAt = o.trickAt;
  director->pilot.report = headless;
  director->autoReset = o.autoReset;
  director->firstPerson = o.firstPerson;
  director->report = headless;
  return 0;
}

int RunHeadlessRide(zel::Engine& engine, float seconds) {
  RideDirector* director = nullptr;
  if (zel::Scene* s = engine.scenes().ActiveScene())
    for (zel::Node* root : s->RootNodes())
      if (!director) director = root->GetComponent<RideDirector>();
  return RunHeadless(engine, seconds, kHeadlessFrame, EverySecond(engine, [director] {
                       if (director) director->PrintStatus();
                     }));
}

}  // namespace zelapp
