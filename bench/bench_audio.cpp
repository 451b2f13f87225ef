// Audio cost per frame: following the nodes and applying the fields of every source, and mixing
// one 60 Hz frame on the loopback device, as the number of bikes (seven sources each) grows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"

namespace {

void BM_AudioFrame(benchmark::State& state) {
  zel::RegisterAudioTypes();
  zel::Engine engine;
  auto& audio = engine.GetSystem<zel::AudioSystem>();
  std::vector<float> tone(zel::AudioSystem::kLoopbackRate);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.4f * std::sin(0.05f * static_cast<float>(i));
  auto* clip = engine.assets().Add("tone", zel::AudioClip::FromSamples(tone, zel::AudioSystem::kLoopbackRate, 1));
  std::vector<zel::AudioSource*> sources;
  for (int b = 0; b < state.range(0); ++b) {
    zel::Node* bike = engine.CreateNode("Bike");
    bike->SetPosition(zel::Vec3(static_cast<float>(b) * 3, 0, 10));
    for (int i = 0; i < 7; ++i) {
      auto* s = bike->AddComponent<zel::AudioSource>();
      s->clip = clip;
      s->loop = true;
      s->spatialBlend = 1;
      s->minDistance = 5;
      s->Play();
      sources.push_back(s);
    }
  }
  float t = 0;
  for (auto _ : state) {
    t += 1.0f / 60;
    for (auto* s : sources) {
      s->volume = 0.5f + 0.5f * std::sin(t);
      s->pitch = 1.0f + 0.2f * std::sin(t * 0.7f);
    }
    audio.EndFrame(engine);
    engine.time.unscaledDeltaTime = 1.0f / 60;
  }
  state.counters["sources"] = static_cast<double>(sources.size());
}
BENCHMARK(BM_AudioFrame)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace
