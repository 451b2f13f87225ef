// The zelvarra executable: command line, engine, main loop.
#include <cstdio>
#include <cstdlib>

#include "app/CommandLine.h"
#include "app/DataDir.h"
#include "app/ExitCode.h"
#include "app/FlowReport.h"
#include "app/HeadlessLoop.h"
#include "app/LanScan.h"
#include "app/MapArgument.h"
#include "app/PoseStand.h"
#include "app/PressScript.h"
#include "app/RideStart.h"
#include "app/RideTool.h"
#include "app/RunStop.h"
#include "app/WindowLoop.h"
#include "Scripts/GameTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/device/Device.h"

#include <algorithm>

namespace {

using zelapp::ExitCode;
using zelapp::Fail;

// Runs the game or, with a non-null `stand`, the pose stand: settles whether there is a window,
// builds the engine, loads a ride or a scene, adds the tool node and hands over to one of three
// loops, whose status it returns. It writes to `g`, so the options may differ from the parsed ones
// afterwards.
int RunGame(zelapp::GameOptions& g, const zelapp::PoseStandOptions* stand) {
  // SDL_VIDEODRIVER=offscreen renders without any display (screenshots on a server).
  const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER");
  if (!g.headless && !display) {
    // A screenshot is taken only on the windowed path, so falling back to headless would end
    // without the picture.
    if (!g.window.screenshot.empty())
      return Fail(ExitCode::Display, "--screenshot needs a display (or SDL_VIDEODRIVER=offscreen)");
    zel::Log::Info("Nenhuma tela encontrada: rodando sem janela.");
    g.headless = true;
  }
  // The engine takes its headless flag at construction, so the fallback above has to come first.
  zel::EngineSettings settings;
  settings.headless = g.headless;
  zel::Engine engine(settings);
  zelapp::ApplyDataDir(engine, g.dataDir);
  Zelvarra::RegisterGameLoaders(engine);

  auto& device = engine.GetSystem<zel::Device>();
  if (!g.lang.empty()) device.overrideLanguage = g.lang;
  // A ride or a pose stand wins over --scene, which then has no say in what loads.
  const bool ride = g.rideGiven || stand;
  if (ride) {
    if (int rc = zelapp::StartRide(engine, g.ride)) return rc;
    if (stand)
      if (int rc = zelapp::StartPoseStand(engine, *stand)) return rc;
  } else if (g.scene.empty()) {
    // The first scene of the build: the intro, then the menu.
    const auto& build = engine.scenes().BuildList();
    if (build.empty()) return Fail(ExitCode::Content, "assets/scenes/build.json lists no scene");
    if (auto r = engine.scenes().LoadSceneNow(build.front()); !r)
      return Fail(ExitCode::Content, "scene " + build.front() + ": " + r.error());
  } else {
    auto name = zelapp::SceneByName(engine, g.scene);
    if (!name) return Fail(ExitCode::Usage, "--scene: " + name.error());
    if (auto r = engine.scenes().LoadSceneNow(name.value()); !r)
      return Fail(ExitCode::Content, "scene " + name.value() + ": " + r.error());
  }
  engine.scenes().ActiveOrDefault();
  zel::Node* tools = engine.CreateNode("RunTools");
  engine.scenes().KeepAlive(tools);
  tools->AddComponent<zelapp::FlowReport>();
  if (!g.presses.empty()) {
    auto* script = tools->AddComponent<zelapp::PressScript>();
    for (const std::string& p : g.presses) script->presses.push_back(zelapp::ParseKeyPress(p).value());
    // Stable, so presses with equal times keep their order in g.presses: times 2, 1, 2 become 1,
    // then the two at 2 as given.
    std::stable_sort(script->presses.begin(), script->presses.end(),
                     [](const auto& a, const auto& b) { return a.at < b.at; });
  }

  // With no duration given (negative), a headless ride lasts 30 s; the last argument is true for
  // every net mode but Private.
  if (g.headless && ride)
    return zelapp::RunHeadlessRide(engine, g.duration < 0 ? 30.0f : g.duration,
                                   g.ride.net != zelapp::RideOptions::Net::Private);
  // A negative duration becomes 10 s for the build's first scene and 5 s for a named one.
  if (g.headless)
    return zelapp::RunHeadless(engine, g.duration < 0 ? (g.scene.empty() ? 10.0f : 5.0f) : g.duration, zelapp::kHeadlessFrame,
                               zelapp::EverySecond(engine, [&engine] {
                                 zel::Scene* s = engine.scenes().ActiveScene();
                                 std::printf("t=%.0fs frames=%ld scene=%s\n", engine.time.time, engine.time.frameCount,
                                             s ? s->name().c_str() : "");
                               }));
  // A negative duration passes through unchanged, and the window then runs until something else
  // stops it.
  g.window.duration = g.duration;
  return zelapp::RunWindowed(engine, g.window);
}

}  // namespace

int main(int argc, char** argv) {
  zelapp::Command cmd = zelapp::ParseCommandLine(argc, argv);
  // Negative means carry on; 0 or more ends the process with that status, so a parse can also
  // finish successfully.
  if (cmd.exit >= 0) return cmd.exit;
  // Every type a template or scene may name, before any tool runs.
  Zelvarra::RegisterGameTypes();
  zelapp::RunStop::InstallSignalHandlers();
  switch (cmd.kind) {
    case zelapp::Command::Kind::Ride: return zelapp::RunRideTool(cmd.rideTool);
    // The stand options stay in `cmd`, which outlives the call, so a plain pointer is enough.
    case zelapp::Command::Kind::PoseStand: return RunGame(cmd.game, &cmd.stand);
    case zelapp::Command::Kind::Settings: return zelapp::RunSettingsCommand(cmd.settings, cmd.game.dataDir);
    case zelapp::Command::Kind::LanScan: return zelapp::RunLanScan(cmd.lanScan);
    case zelapp::Command::Kind::AdServer: return zelapp::RunAdServer(cmd.adServer);
    case zelapp::Command::Kind::CheckUi: return zelapp::RunCheckUiCommand(cmd.checkUi);
    case zelapp::Command::Kind::MapTool: return zelapp::RunMapToolCommand(cmd.mapTool);
    case zelapp::Command::Kind::Game: break;
  }
  return RunGame(cmd.game, nullptr);
}
