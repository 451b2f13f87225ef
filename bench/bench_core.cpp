// Frame loop costs: 1,000 nodes with a trivial behaviour; resuming 1,000 waiting routines.
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"

namespace {

class Spinner : public zel::Behaviour {
 public:
  void OnUpdate() override { angle += time().deltaTime * 90.0f; }
  float angle = 0;
};

class Waiter : public zel::Behaviour {
 public:
  // The first frame starts the routine, which runs to its first co_await and stays suspended
  // there.
  void OnStart() override { StartRoutine(Loop()); }
  zel::Routine Loop() {
    // Never returns, so each later frame has the same work: one resume, one increment and one new
    // wait.
    while (true) {
      ++ticks;
      co_await zel::NextFrame();
    }
  }
  int ticks = 0;
};

void BM_FrameWith1000Behaviours(benchmark::State& state) {
  zel::Engine engine;
  for (int i = 0; i < 1000; ++i) engine.CreateNode("n" + std::to_string(i))->AddComponent<Spinner>();
  // An untimed frame first, so start-up work stays out of the measurement.
  engine.Frame(1.0f / 60.0f);
  for (auto _ : state) engine.Frame(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameWith1000Behaviours);

void BM_Resume1000Routines(benchmark::State& state) {
  zel::Engine engine;
  for (int i = 0; i < 1000; ++i) engine.CreateNode("n" + std::to_string(i))->AddComponent<Waiter>();
  // Without this frame the timed loop would also pay for starting the 1,000 routines.
  engine.Frame(1.0f / 60.0f);
  for (auto _ : state) engine.Frame(1.0f / 60.0f);
  // Counts single resumes, so the rate reads as routines per second.
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Resume1000Routines);

}  // namespace
