#include "app/HeadlessLoop.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "app/RunStop.h"
#include "platform/core/Engine.h"

namespace zelapp {

long FramesIn(float seconds, float dt) { return std::lround(static_cast<double>(seconds) / dt); }

int RunHeadless(zel::Engine& engine, float seconds, float dt, const std::function<void()>& afterFrame) {
  const long frames = FramesIn(seconds, dt);
  for (long i = 0; i < frames && !RunStop::Requested(); ++i) {
    engine.Frame(dt);
    if (afterFrame) afterFrame();
  }
  std::fflush(stdout);
  return RunStop::Status();
}

std::function<void()> EverySecond(zel::Engine& engine, std::function<void()> fn) {
  auto last = std::make_shared<int>(static_cast<int>(engine.time.time + 1e-4f));
  return [&engine, last, fn = std::move(fn)] {
    const int s = static_cast<int>(engine.time.time + 1e-4f);
    if (s == *last) return;
    *last = s;
    fn();
  };
}

}  // namespace zelapp
