// The zelvarra executable: command line, engine, main loop.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"

int main(int argc, char** argv) {
  CLI::App cli{"Zelvarra: a motorcycle riding game"};
  bool headless = false;
  float duration = -1.0f;
  cli.add_flag("--headless", headless, "Run without a window, sound device or GL context");
  cli.add_option("--duration", duration, "Stop after this many seconds of game time");
  CLI11_PARSE(cli, argc, argv);

  if (!headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    zel::Log::Info("No display found: running headless.");
    headless = true;
  }
  zel::EngineSettings settings;
  settings.headless = headless;
  zel::Engine engine(settings);
  engine.scenes().ActiveOrDefault();

  if (headless) {
    if (duration < 0) duration = 5.0f;
    const float dt = 1.0f / 60.0f;
    int lastSecond = -1;
    while (engine.time.time < duration) {
      engine.Frame(dt);
      int s = static_cast<int>(engine.time.time);
      if (s != lastSecond) {
        lastSecond = s;
        std::printf("t=%ds frames=%ld\n", s, engine.time.frameCount);
      }
    }
    return 0;
  }
  // Windowed: real-time loop at 60 frames per second.
  using clock = std::chrono::steady_clock;
  auto last = clock::now();
  while (duration < 0 || engine.time.time < duration) {
    auto now = clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    engine.Frame(dt);
    std::this_thread::sleep_until(now + std::chrono::microseconds(16667));
  }
  return 0;
}
