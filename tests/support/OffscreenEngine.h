#pragma once
// Settings of an engine with a real window and GL context that needs no display.
#include <cstdlib>

#include "platform/core/Engine.h"

namespace zeltest {

/// A windowed engine that needs no display and keeps no shader cache in the home folder (set
/// before SDL starts).
inline zel::EngineSettings OffscreenEngineSettings() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  zel::EngineSettings s;
  s.headless = false;
  return s;
}

}  // namespace zeltest
