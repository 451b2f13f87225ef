// Per-frame cost of the bikes' engine voices and instruments: the mixing step alone, with the
// heap allocations it makes (expected none), and whole frames as the number of bikes grows.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "Scripts/GameTypes.h"
#include "Scripts/Zelvarra/Bike/AnalogSpeedo.h"
#include "Scripts/Zelvarra/Bike/AnalogTacho.h"
#include "Scripts/Zelvarra/Bike/DigitalSpeedo.h"
#include "Scripts/Zelvarra/Bike/ZelBikeSound.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"

namespace {
// Counts allocations from the whole process, whichever thread makes them. Relaxed order is enough
// because the count guards no other data.
std::atomic<long> g_allocs{0};
}

// Replaces the global operator for the whole program, so allocations made with new inside the
// engine and libraries count too. The standard new[] forwards here; direct malloc calls are not
// counted.
void* operator new(std::size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like a failure here, so an empty request takes one
  // byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Must be replaced together with new: the memory came from malloc, so it has to go back through
// free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

zel::AudioClip* Tone(zel::Engine& engine, const char* name, float hz) {
  // As many samples as the rate makes one second of mono sound. A whole-number hz therefore ends
  // on a full cycle, 150 of them for "idle", and the loop has no jump at its seam.
  std::vector<float> s(zel::AudioSystem::kLoopbackRate);
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = 0.4f * std::sin(6.2831853f * hz * static_cast<float>(i) / zel::AudioSystem::kLoopbackRate);
  return engine.assets().Add(name, zel::AudioClip::FromSamples(s, zel::AudioSystem::kLoopbackRate, 1));
}

struct VoicedBike {
  Zelvarra::ZelController* moto;
  Zelvarra::ZelBikeSound* sound;
};

// The six loops, once per engine (every bike shares them, as bikes of one model do).
void AddClips(zel::Engine& engine) {
  Tone(engine, "idle", 150);
  Tone(engine, "low", 250);
  Tone(engine, "high", 400);
  Tone(engine, "revving", 650);
  Tone(engine, "off", 1000);
  Tone(engine, "rpmup", 1600);
}

// Takes the value without checking, so AddClips must have run on this engine first.
zel::AudioClip* Clip(zel::Engine& engine, const char* name) { return engine.assets().Load<zel::AudioClip>(name).value(); }

VoicedBike MakeBike(zel::Engine& engine, float x, bool instruments) {
  zel::Node* n = engine.CreateNode("Bike");
  // The node stays inactive until the clips and needles are assigned, so the components become
  // active with their fields filled.
  n->SetActive(false);
  n->SetPosition(zel::Vec3(x, 0, 10));
  auto* moto = n->AddComponent<Zelvarra::ZelController>();
  // With the controller disabled, the inputs, speed and revs are left to Drive.
  moto->SetEnabled(false);
  moto->maxspeed = 120;
  auto* sound = n->AddComponent<Zelvarra::ZelBikeSound>();
  sound->idle = Clip(engine, "idle");
  sound->low = Clip(engine, "low");
  sound->high = Clip(engine, "high");
  sound->revving = Clip(engine, "revving");
  sound->off = Clip(engine, "off");
  sound->rpmup = Clip(engine, "rpmup");
  if (instruments) {
    n->AddComponent<Zelvarra::AnalogSpeedo>()->speedo = n->CreateChild("speedNeedle");
    n->AddComponent<Zelvarra::AnalogTacho>()->rpm = n->CreateChild("rpmNeedle");
    n->AddComponent<Zelvarra::DigitalSpeedo>()->speedo = n->CreateChild("digits")->AddComponent<zel::TextLabel3D>();
  }
  n->SetActive(true);
  return {moto, sound};
}

// Throttle opening and closing every half second, with rev blips: every branch of the mix.
void Drive(Zelvarra::ZelController* moto, int frame) {
  // At 60 fps a phase lasts 30 frames and the cycle 120. Frame 45 is in phase 1, throttle open;
  // frame 95 is in phase 3 and 5 frames into it, so it revs.
  const int phase = (frame / 30) % 4;
  moto->in_acceleration = phase == 1 || phase == 2 ? 1.0f : 0.0f;
  moto->in_revving = phase == 3 && frame % 30 < 10 ? 1.0f : 0.0f;
  moto->bikeSpeed = 40.0f + 20.0f * std::sin(static_cast<float>(frame) * 0.01f);
  moto->rpmN = 0.5f + 0.5f * std::sin(static_cast<float>(frame) * 0.02f);
}

void BM_BikeSoundMix(benchmark::State& state) {
  Zelvarra::RegisterGameTypes();
  zel::Engine engine;
  AddClips(engine);
  VoicedBike b = MakeBike(engine, 0, false);
  // Gets first-frame work done before the allocation count is read.
  engine.Frame(1.0f / 60);
  int frame = 0;
  const long before = g_allocs.load();
  for (auto _ : state) {
    Drive(b.moto, frame++);
    b.sound->Mix(1.0f / 60);
    benchmark::DoNotOptimize(b.sound->as_high->volume);
  }
  // frame went up once per mix, so it is the number of mixes.
  state.counters["allocs_per_mix"] =
      benchmark::Counter(static_cast<double>(g_allocs.load() - before) / static_cast<double>(frame));
}
BENCHMARK(BM_BikeSoundMix);

void BM_VoicedBikesFrame(benchmark::State& state) {
  Zelvarra::RegisterGameTypes();
  zel::Engine engine;
  AddClips(engine);
  std::vector<VoicedBike> bikes;
  for (int i = 0; i < state.range(0); ++i) bikes.push_back(MakeBike(engine, static_cast<float>(i) * 3, true));
  engine.Frame(1.0f / 60);
  int frame = 0;
  for (auto _ : state) {
    for (auto& b : bikes) Drive(b.moto, frame);
    ++frame;
    engine.Frame(1.0f / 60);
  }
  // An item is one bike for one frame.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VoicedBikesFrame)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace
