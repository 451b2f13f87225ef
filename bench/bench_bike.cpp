// The bike's physics step on the flat test map with 1, 8 and 64 bikes riding in circles.
// BM_RideFrame: one iteration is one engine frame of one fixed step with the whole bike template
// (controller, rider, sound, instruments) and the physics world's step; "per_bike_step" is one
// bike's share. BM_ControllerStep: the controller's own step alone (the world steps untimed).
// BM_RideFrameWithout: the whole frame with one part of every bike switched off; the part's cost
// is the difference from BM_RideFrame.
// BM_RemoteRide: one local bike (the player's input record, the listener on it) among 64 remote
// ones (spawned as the network spawns other riders, inputs written into the controller).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Scripts/GameTypes.h"
#include "Scripts/Garage/BikeSpawn.h"
#include "Scripts/InputHUB/InputData.h"
#include "Scripts/Garage/Base/GarageData.h"
#include "Scripts/Zelvarra/Bike/ATPanel.h"
#include "Scripts/Zelvarra/Bike/AnalogSpeedo.h"
#include "Scripts/Zelvarra/Bike/AnalogTacho.h"
#include "Scripts/Zelvarra/Bike/DigitalSpeedo.h"
#include "Scripts/Zelvarra/Bike/ZelBikeSound.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/anim/Animator.h"
#include "platform/anim/RigConstraint.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/SceneManager.h"

namespace {

using Zelvarra::ZelController;

struct Ride {
  std::unique_ptr<zel::Engine> engine;
  std::vector<ZelController*> bikes;
};

bool Build(Ride& r, int count) {
  Zelvarra::RegisterGameTypes();
  r.engine = std::make_unique<zel::Engine>();
  Zelvarra::RegisterGameLoaders(*r.engine);
  if (!r.engine->scenes().LoadSceneNow("MAP_TEST")) return false;
  auto garage = r.engine->assets().Load<Zelvarra::GarageData>("garage/GarageData.json");
  if (!garage || garage.value()->bikes.empty()) return false;
  const auto& list = garage.value()->bikes;
  for (int i = 0; i < count; ++i) {
    const zel::Vec3 at(static_cast<float>(i % 8) * 300.0f - 1000.0f, 0.05f, static_cast<float>(i / 8) * 300.0f - 1000.0f);
    auto n = r.engine->Instantiate(list[static_cast<size_t>(i) % list.size()].prefabGame, nullptr, at, zel::Quat(1, 0, 0, 0));
    if (!n) return false;
    // Ridden as the network rides other players' bikes: inputs written straight into the
    // controller, the same physics step.
    auto* bike = n.value()->GetComponent<ZelController>();
    bike->localplayer = false;
    r.bikes.push_back(bike);
  }
  return true;
}

void Drive(ZelController* b) {
  // About 40 km/h on a wide circle.
  b->in_acceleration = b->bikeSpeed < 40.0f ? 1.0f : 0.0f;
  b->in_steering = 0.3f;
}

void Frame(Ride& r) {
  for (auto* b : r.bikes) Drive(b);
  r.engine->Frame(r.engine->time.fixedDeltaTime);
}

void BM_RideFrame(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Ride r;
  if (!Build(r, count)) {
    state.SkipWithError("could not build the ride");
    return;
  }
  for (int i = 0; i < 250; ++i) Frame(r);  // 5 s: up to speed and leaning
  for (auto _ : state) Frame(r);
  float slowest = 1e9f;
  for (auto* b : r.bikes) slowest = std::min(slowest, b->bikeSpeed);
  state.counters["bikes"] = count;
  state.counters["slowest_kmh"] = slowest;
  state.counters["per_bike_step"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RideFrame)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

// Parts of a bike that can be switched off without changing its ride.
enum Part { kAudio, kAnimation, kConstraints, kInstruments };

template <class T>
void SwitchOff(zel::Node* root) {
  for (T* c : root->GetComponentsInChildren<T>()) c->SetEnabled(false);
}

void SwitchOffPart(zel::Node* root, Part part) {
  switch (part) {
    case kAudio:  // engine-sound mix and the loopback mix of its sources
      SwitchOff<Zelvarra::ZelBikeSound>(root);
      SwitchOff<zel::AudioSource>(root);
      break;
    case kAnimation:  // the rider's animator (clips, blend tree, IK curves)
      SwitchOff<zel::Animator>(root);
      break;
    case kConstraints:  // IK and the other rig constraints after the animation
      SwitchOff<zel::ConstraintRig>(root);
      SwitchOff<zel::RigConstraint>(root);
      break;
    case kInstruments:
      SwitchOff<Zelvarra::AnalogTacho>(root);
      SwitchOff<Zelvarra::AnalogSpeedo>(root);
      SwitchOff<Zelvarra::DigitalSpeedo>(root);
      SwitchOff<Zelvarra::ATPanel>(root);
      break;
  }
}

void BM_RideFrameWithout(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const auto part = static_cast<Part>(state.range(1));
  Ride r;
  if (!Build(r, count)) {
    state.SkipWithError("could not build the ride");
    return;
  }
  for (int i = 0; i < 250; ++i) Frame(r);
  for (auto* b : r.bikes) SwitchOffPart(b->node(), part);
  for (int i = 0; i < 10; ++i) Frame(r);
  for (auto _ : state) Frame(r);
  state.counters["bikes"] = count;
  state.counters["per_bike_step"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RideFrameWithout)
    ->ArgNames({"bikes", "part"})
    ->ArgsProduct({{1, 8, 64}, {kAudio, kAnimation, kConstraints, kInstruments}})
    ->Unit(benchmark::kMicrosecond);

void BM_ControllerStep(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Ride r;
  if (!Build(r, count)) {
    state.SkipWithError("could not build the ride");
    return;
  }
  for (int i = 0; i < 250; ++i) Frame(r);
  // From here the benchmark runs the controllers' steps itself.
  for (auto* b : r.bikes) b->SetEnabled(false);
  const float dt = r.engine->time.fixedDeltaTime;
  for (auto _ : state) {
    for (auto* b : r.bikes) {
      Drive(b);
      b->PhysicsStep(dt);
    }
    state.PauseTiming();
    r.engine->Frame(dt);
    state.ResumeTiming();
  }
  state.counters["bikes"] = count;
  state.counters["per_bike_step"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_RemoteRide(benchmark::State& state) {
  const int remote = static_cast<int>(state.range(0));
  Zelvarra::RegisterGameTypes();
  zel::Engine engine;
  Zelvarra::RegisterGameLoaders(engine);
  if (!engine.scenes().LoadSceneNow("MAP_TEST")) {
    state.SkipWithError("could not load the map");
    return;
  }
  auto garage = engine.assets().Load<Zelvarra::GarageData>("garage/GarageData.json");
  if (!garage || garage.value()->bikes.empty()) {
    state.SkipWithError("could not build the ride");
    return;
  }
  const auto& list = garage.value()->bikes;
  std::vector<ZelController*> remotes;
  ZelController* local = nullptr;
  for (int i = 0; i <= remote; ++i) {
    const zel::Vec3 at(static_cast<float>(i % 8) * 300.0f - 1000.0f, 0.05f, static_cast<float>(i / 8) * 300.0f - 1000.0f);
    auto bike = Zelvarra::SpawnBike(engine, list[static_cast<size_t>(i) % list.size()].prefabGame, at, zel::Quat(1, 0, 0, 0),
                                    {.local = i == 0});
    if (!bike) {
      state.SkipWithError("could not spawn a bike");
      return;
    }
    if (i == 0) {
      local = bike.value().moto;
      // The ears ride with the local bike, as the game camera carries them.
      engine.CreateNode("ears", local->node())->AddComponent<zel::AudioListener>();
    } else {
      remotes.push_back(bike.value().moto);
    }
  }
  auto frame = [&] {
    Zelvarra::InputData* in = local->inputdata;
    in->throttle = local->bikeSpeed < 40.0f ? 1.0f : 0.0f;
    in->steering = 0.3f;
    for (auto* b : remotes) Drive(b);
    engine.Frame(engine.time.fixedDeltaTime);
  };
  for (int i = 0; i < 250; ++i) frame();
  if (state.range(1) >= 0) {
    for (auto* b : remotes) SwitchOffPart(b->node(), static_cast<Part>(state.range(1)));
    for (int i = 0; i < 10; ++i) frame();
  }
  for (auto _ : state) frame();
  float slowest = local->bikeSpeed;
  for (auto* b : remotes) slowest = std::min(slowest, b->bikeSpeed);
  state.counters["slowest_kmh"] = slowest;
  state.counters["per_bike_step"] = benchmark::Counter(static_cast<double>(state.iterations()) * (remote + 1),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// part -1: the whole frame; else that part switched off on the remote bikes only.
BENCHMARK(BM_RemoteRide)
    ->ArgNames({"remote", "part"})
    ->ArgsProduct({{64}, {-1, kAudio, kAnimation, kConstraints}})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_ControllerStep)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
