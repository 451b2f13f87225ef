#pragma once
// The windowed main loop of the game, and the screenshot mode used by render checks.
#include <string>

namespace zel {
class Engine;
}

namespace zelapp {

struct WindowOptions {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  /// Stop after this much game time, seconds (negative: run until quit).
  float duration = -1.0f;
  /// Non-empty: render the frame at `screenshotAt` seconds of game time into this PNG and exit.
  std::string screenshot;
  float screenshotAt = 0.0f;
};

/// Opens the window and runs frames until Esc, the window closes, the game quits, the duration
/// ends, SIGINT or SIGTERM, or a failure stops the run. Returns the process exit status.
int RunWindowed(zel::Engine& engine, const WindowOptions& options);

}  // namespace zelapp
