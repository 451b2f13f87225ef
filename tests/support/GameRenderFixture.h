#pragma once
// The game's own screens in a real (offscreen, software) GL context for pixel tests: types and
// loaders registered, settings in memory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "Scripts/GameTypes.h"
#include "Scripts/Multiplayer/New/RideSceneTypes.h"
#include "platform/core/Engine.h"
#include "platform/device/MemorySettingsStore.h"
#include "platform/device/Settings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/OffscreenEngine.h"

namespace zeltest {

/// The game's screens in a hidden 960 x 540 window. `Base` is ::testing::Test or a TestWithParam.
/// Set the environment variable named by shotsVariable to a folder to keep the captures.
template <class Base = ::testing::Test>
class GameRenderTest : public Base {
 protected:
  explicit GameRenderTest(const char* shotsVariable)
      : engine(OffscreenEngineSettings()), rs(engine.GetSystem<zel::RenderSystem>()), shotsVariable_(shotsVariable) {
    // A window means a real data folder: keep the test's settings in memory.
    engine.GetSystem<zel::Settings>().Use(std::make_unique<zel::MemorySettingsStore>());
    Zelvarra::RegisterGameTypes();
    Zelvarra::RegisterRideSceneTypes();
    Zelvarra::RegisterGameLoaders(engine);
    zel::WindowSettings ws;
    ws.width = 960;
    ws.height = 540;
    ws.hidden = true;
    auto r = rs.OpenWindow(ws);
    openError = r ? "" : r.error();
  }
  void SetUp() override {
    if (!rs.HasGpu()) GTEST_SKIP() << "no GL context: " << openError;
    engine.GetSystem<zel::UiSystem>().SetScreen(rs.ScreenSize());
  }
  /// Draws one frame and reads it back; kept as `name` in the shots folder when one is set.
  std::unique_ptr<zel::Texture> Capture(const std::string& name) {
    rs.RequestCapture();
    engine.Frame(1.0f / 60.0f);
    auto img = rs.TakeCapture();
    if (const char* dir = std::getenv(shotsVariable_); dir && img) {
      auto png = img->EncodeToPNG();
      std::ofstream(std::string(dir) + "/" + name, std::ios::binary)
          .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    return img;
  }
  zel::Engine engine;
  zel::RenderSystem& rs;
  std::string openError;

 private:
  const char* shotsVariable_;
};

}  // namespace zeltest
