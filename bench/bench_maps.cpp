// Loading the ride maps (the map part of the time from menu to ride) and a bike riding on each.
#include <benchmark/benchmark.h>

#include "Scripts/GameTypes.h"
#include "Scripts/Garage/Base/GarageData.h"
#include "Scripts/InputHUB/InputData.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/anim/AnimTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/SceneManager.h"

namespace {

void Register() {
  static bool done = false;
  if (done) return;
  done = true;
  Zelvarra::RegisterGameTypes();
  zel::RegisterAnimTypes();
  zel::RegisterAudioTypes();
}

void BM_LoadMap(benchmark::State& state, const char* scene) {
  Register();
  for (auto _ : state) {
    zel::Engine engine;
    Zelvarra::RegisterGameLoaders(engine);
    auto s = engine.scenes().LoadSceneNow(scene);
    if (!s) state.SkipWithError(s.error().c_str());
    engine.Frame(0.02f);  // respawn hand-over and the first physics step
  }
}
BENCHMARK_CAPTURE(BM_LoadMap, MAP0, "MAP0")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadMap, MAP1, "MAP1")->Unit(benchmark::kMillisecond);

// One headless frame of one physics step with a bike at part throttle on the map (its colliders
// in the broad phase among the map's static ones, its ground probes against the height field),
// the rider and its hidden ragdoll aboard.
void BM_RideFrame(benchmark::State& state, const char* scene) {
  Register();
  zel::Engine engine;
  Zelvarra::RegisterGameLoaders(engine);
  if (auto s = engine.scenes().LoadSceneNow(scene); !s) {
    state.SkipWithError(s.error().c_str());
    return;
  }
  auto garage = engine.assets().Load<Zelvarra::GarageData>("garage/GarageData.json");
  auto input = engine.assets().Load<Zelvarra::InputData>("data/InputData.json");
  if (!garage || !input) {
    state.SkipWithError("no bike list");
    return;
  }
  auto bike = engine.Instantiate(garage.value()->bikes[0].prefabGame, nullptr, {2, 0, 12}, {1, 0, 0, 0});
  if (!bike) {
    state.SkipWithError(bike.error().c_str());
    return;
  }
  bike.value()->GetComponent<Zelvarra::ZelController>()->localplayer = true;
  input.value()->throttle = 0.3f;
  for (int i = 0; i < 50; ++i) engine.Frame(0.02f);
  for (auto _ : state) engine.Frame(0.02f);
}
BENCHMARK_CAPTURE(BM_RideFrame, MAP0, "MAP0");
BENCHMARK_CAPTURE(BM_RideFrame, MAP1, "MAP1");
BENCHMARK_CAPTURE(BM_RideFrame, MAP_TEST, "MAP_TEST");

}  // namespace
