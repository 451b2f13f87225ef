/*
 * Advances the engine by a fixed step for a set number of frames, with an optional callback after
 * each one. The frame count is settled before the loop, so only a stop request can shorten the
 * run.
 */
#include "app/HeadlessLoop.h"

#include <chrono>
#include <cmath>
#include <thread>
#include <cstdio>
#include <memory>

#include "app/RunStop.h"
#include "platform/core/Engine.h"

namespace zelapp {

// Rounding matters: 1/60 as a float is slightly too large, so 4 s gives 239.99999 and truncation
// would lose a frame.
long FramesIn(float seconds, float dt) { return std::lround(static_cast<double>(seconds) / dt); }

int RunHeadless(zel::Engine& engine, float seconds, float dt, const std::function<void()>& afterFrame, bool paced) {
  const long frames = FramesIn(seconds, dt);
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < frames && !RunStop::Requested(); ++i) {
    // Deadlines count from the start, not from the previous frame, so one slow frame does not
    // delay the rest.
    if (paced)
      std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                std::chrono::duration<double>(i * static_cast<double>(dt))));
    engine.Frame(dt);
    if (afterFrame) afterFrame();
  }
  std::fflush(stdout);
  return RunStop::Status();
}

std::function<void()> EverySecond(zel::Engine& engine, std::function<void()> fn) {
  // The small addition counts a summed time just short of a whole second as that second. The
  // counter is shared so that copies of the callback do not each report it.
  auto last = std::make_shared<int>(static_cast<int>(engine.time.time + 1e-4f));
  return [&engine, last, fn = std::move(fn)] {
    const int s = static_cast<int>(engine.time.time + 1e-4f);
    if (s == *last) return;
    *last = s;
    fn();
  };
}

}  // namespace zelapp
