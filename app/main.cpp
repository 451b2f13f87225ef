// The zelvarra executable: command line, engine, main loop.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/DataDir.h"
#include "app/PoseStand.h"
#include "app/RideStart.h"
#include "app/RideTool.h"
#include "app/SettingsCommand.h"
#include "app/WindowLoop.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"

int main(int argc, char** argv) {
  if (zelapp::RideToolWanted(argc, argv) && zelapp::AsksForTelemetry(argc, argv)) return zelapp::RunRideTool(argc, argv);
  CLI::App cli{"Zelvarra: a motorcycle riding game"};
  bool headless = false;
  float duration = -1.0f;
  cli.add_flag("--headless", headless, "Run without a window, sound device or GL context");
  cli.add_option("--duration", duration, "Stop after this many seconds of game time");
  zelapp::WindowOptions window;
  cli.add_option("--screenshot", window.screenshot, "Render the scene into this PNG file and exit");
  cli.add_option("--at", window.screenshotAt, "Game time of the screenshot, seconds");
  cli.add_flag("--fullscreen", window.fullscreen, "Fill the screen");
  cli.add_option("--width", window.width, "Window width, pixels");
  cli.add_option("--height", window.height, "Window height, pixels");
  std::string startScene;
  cli.add_option("--scene", startScene, "Start in this scene (a file under assets/scenes/)");
  // Without --scene the game starts straight into a ride.
  zelapp::RideOptions ride;
  zelapp::AddRideOptions(cli, ride);
  zelapp::PoseStandOptions stand;
  zelapp::AddPoseStandOptions(cli, stand);
  std::string dataDir;
  zelapp::AddDataDirOption(cli, dataDir);
  zelapp::SettingsCommand settingsCommand;
  CLI::App* settingsApp = zelapp::AddSettingsCommand(cli, settingsCommand);
  CLI11_PARSE(cli, argc, argv);
  if (settingsApp->parsed()) return zelapp::RunSettingsCommand(settingsCommand, dataDir);
  zel::RegisterRenderTypes();
  zel::RegisterInputTypes();
  zel::RegisterDeviceTypes();

  // SDL_VIDEODRIVER=offscreen renders without any display (screenshots on a server).
  if (!headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
    zel::Log::Info("No display found: running headless.");
    headless = true;
  }
  zel::EngineSettings settings;
  settings.headless = headless;
  zel::Engine engine(settings);
  zelapp::ApplyDataDir(engine, dataDir);
  if (startScene.empty()) {
    if (!zelapp::StartRide(engine, ride, headless)) return 1;
    if (stand.enabled && !zelapp::StartPoseStand(engine, stand)) return 1;
  } else {
    if (auto r = engine.scenes().LoadSceneNow(startScene); !r) {
      zel::Log::Error("Cena não carregada: " + r.error());
      return 1;
    }
  }
  engine.scenes().ActiveOrDefault();

  if (headless && startScene.empty()) return zelapp::RunHeadlessRide(engine, duration < 0 ? 30.0f : duration);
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
  window.duration = duration;
  return zelapp::RunWindowed(engine, window);
}
