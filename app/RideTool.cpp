/*
 * Runs one bike on one map without the menu or the loading routine, at one physics step per frame.
 * RunRideTool checks the script and pilot options, builds the engine, loads the map, spawns the
 * bike at a respawn point and then alternates input and step. The feed lambda writes the bike's
 * input before each step, and the callback of RunHeadless writes the telemetry row after it. In
 * lockstep, rows go to stdout and control lines come from stdin, so each side waits for the other.
 * RunStop carries an early end and its exit status out of the lambdas.
 */
#include "app/RideTool.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/DataDir.h"
#include "app/ExitCode.h"
#include "app/HeadlessLoop.h"
#include "app/MapArgument.h"
#include "app/MixRecorder.h"
#include "app/RideInput.h"
#include "app/RidePilot.h"
#include "app/RunStop.h"
#include "app/Telemetry.h"
#include "Scripts/GameData/GameData.h"
#include "Scripts/GameTypes.h"
#include "Scripts/Garage/Base/GarageData.h"
#include "Scripts/Garage/BikeSpawn.h"
#include "Scripts/InputHUB/InputData.h"
#include "Scripts/Respawn/RespawnData.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"

namespace zelapp {

namespace {

// Lets unique_ptr own a C stream. The normal end of the ride takes the stream back and closes it
// by hand, because a deleter cannot report a failed last write.
struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};

}  // namespace

int RunRideTool(const RideToolOptions& o) {
  // Lockstep wins over the autopilot, and the autopilot over the script: feed asks in that order
  // and uses one source only.
  const bool lockstep = o.control == "-";
  std::vector<ScriptRow> rows;
  if (!o.script.empty()) {
    auto r = ReadScript(o.script);
    if (!r) return Fail(ExitCode::Content, "--script: " + r.error());
    rows = std::move(r.value());
  }
  RidePilot pilot;
  pilot.usePilot = !o.autopilot.empty();
  pilot.report = !lockstep;  // stdout is free for it
  if (pilot.usePilot) {
    auto p = Zelvarra::BikeAutopilot::Parse(o.autopilot);
    if (!p) return Fail(ExitCode::Usage, "--autopilot: " + p.error());
    pilot.pilot = p.value();
  }
  // The plan is checked before the engine exists, so a mistyped option costs no loading.
  if (auto c = pilot.Configure(o.pilot); !c) return Fail(ExitCode::Usage, c.error());

  zel::EngineSettings settings;
  settings.headless = true;
  zel::Engine engine(settings);
  ApplyDataDir(engine, o.dataDir);
  if (!o.audioOut.empty() && !engine.GetSystem<MixRecorder>().Start(o.audioOut))
    return Fail(ExitCode::File, "--audio-out: cannot write " + o.audioOut);
  Zelvarra::RegisterGameLoaders(engine);
  auto garage = engine.assets().Load<Zelvarra::GarageData>("garage/GarageData.json");
  if (!garage) return Fail(ExitCode::Content, "bike list: " + garage.error());
  const auto& bikes = garage.value()->bikes;
  if (o.bike < 0 || static_cast<size_t>(o.bike) >= bikes.size())
    return Fail(ExitCode::Usage, "--bike: no bike " + std::to_string(o.bike) + " in the list (0.." +
                                     std::to_string(bikes.size() - 1) + ")");
  auto mapName = MapScene(engine.scenes(), o.map);
  if (!mapName) return Fail(ExitCode::Usage, "--map: " + mapName.error());
  auto scene = engine.scenes().LoadSceneNow(mapName.value());
  if (!scene) return Fail(ExitCode::Content, "map " + mapName.value() + ": " + scene.error());

  Zelvarra::RespawnData* respawn = nullptr;
  // Keeps the first RespawnData found; later roots are passed over without a search.
  for (zel::Node* root : scene.value()->RootNodes())
    if (!respawn) respawn = root->GetComponentInChildren<Zelvarra::RespawnData>();
  if (!respawn || respawn->respawnPoints.empty() || !respawn->gameData)
    return Fail(ExitCode::Content, "map " + mapName.value() + " has no respawn points");
  // The game record must hold this map's points before the next line asks it for the one to start
  // from.
  respawn->gameData->SetRespawns(*respawn, respawn->respawnPoints, respawn->respawDir);
  const Zelvarra::RespawnInfo start = respawn->gameData->GetClosestRespawn({0, 1, 0});

  auto made =
      Zelvarra::SpawnBike(engine, bikes[static_cast<size_t>(o.bike)].prefabGame, start.point, start.dir);
  if (!made) return Fail(ExitCode::Content, "bike " + std::to_string(o.bike) + " cannot be built: " + made.error());
  // Both references point into what the spawn returned, so made has to live until the summary is
  // printed.
  Zelvarra::ZelController& bike = *made->moto;
  Zelvarra::InputData& in = *bike.inputdata;
  in = Zelvarra::InputData{};

  std::unique_ptr<std::FILE, FileCloser> file;
  if (!o.telemetry.empty()) {
    file.reset(std::fopen(o.telemetry.c_str(), "w"));
    if (!file) return Fail(ExitCode::File, "--telemetry: cannot write " + o.telemetry);
    std::fprintf(file.get(), "%s\n", kTelemetryHeader);
  }
  if (lockstep) {
    // A reader that goes away ends the ride as the end of its input does, not by SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    // The state before the first input, so the other side sees where it starts.
    std::printf("%s\n", kTelemetryHeader);
    WriteTelemetryRow(stdout, engine, bike);
    // Stdout to a pipe is buffered in blocks. Without the flush the other side would wait for this
    // row while the ride waits for its first control line.
    std::fflush(stdout);
  }

  // One physics step per frame, so every row is one step.
  const float dt = engine.time.fixedDeltaTime;
  // Index of the first script row not applied yet. At 0.5 s, rows for 0.48 and 0.5 are both
  // applied, in that order; the 1e-6 absorbs rounding of the time. The scan stops at the first row
  // still to come, so a row out of order waits behind it.
  size_t next = 0;
  long lineNo = 0;
  // This frame's input, from the script, the autopilot or the next control line.
  auto feed = [&] {
    const float now = engine.time.time;
    if (lockstep) {
      std::string line;
      if (!std::getline(std::cin, line)) {
        RunStop::Stop();  // the other side is done: the ride ends here
        return;
      }
      ++lineNo;
      auto r = ParseControlLine(line);
      if (!r) {
        Fail(ExitCode::Control, "--control line " + std::to_string(lineNo) + ": " + r.error());
        // The message alone would leave the exit status at 0. The code is recorded here, and Stop
        // then ends the loop.
        RunStop::Fail(ExitCode::Control);
        RunStop::Stop();
        return;
      }
      r.value().ApplyTo(in);
    } else if (pilot.usePilot) {
      pilot.Drive(bike, made->rider, in, now, dt);
    } else {
      while (next < rows.size() && rows[next].t <= now + 1e-6f) rows[next++].input.ApplyTo(in);
    }
  };
  // The first step needs its input before the loop starts. With 100 frames, this call and 99 in
  // the callback make 100 inputs.
  feed();
  // No duration, or a negative one, means a day of game time.
  const float seconds = o.duration > 0 ? o.duration : 86400.0f;
  const long frames = FramesIn(seconds, dt);
  long done = 0;
  // The first feed may already have asked for a stop, on empty input or a bad line; then no step
  // is run.
  const int status = RunStop::Requested() ? RunStop::Status() : RunHeadless(engine, seconds, dt, [&] {
    if (file) WriteTelemetryRow(file.get(), engine, bike);
    if (lockstep) {
      WriteTelemetryRow(stdout, engine, bike);
      // With SIGPIPE ignored, a reader that has gone shows up as a failed flush.
      if (std::fflush(stdout) != 0) RunStop::Stop();
    }
    if (++done < frames) feed();  // no line is read for a step that will not come
  });
  // Buffered rows may reach the disk only at fclose, so a full disk can show up here. The stream
  // is released first, or the deleter would close it a second time.
  if (file && std::fclose(file.release()) != 0) return Fail(ExitCode::File, "--telemetry: error writing " + o.telemetry);
  // The summary goes where it does not mix with the rows.
  std::fprintf(lockstep ? stderr : stdout, "ride: %s, bike %d, %.2f s, %.1f km/h at the end%s\n",
               mapName.value().c_str(), o.bike, engine.time.time, bike.speedKmh, bike.crashed ? ", crashed" : "");
  return status;
}

}  // namespace zelapp
