#pragma once
// The zelvarra command line: one parser with a subcommand per tool, each with its own --help.
//
//   zelvarra [game options]              the game: intro and menu, a ride (--map/--bike), or --scene NAME
//   zelvarra ride --map M --bike N ...   headless ride tool: telemetry, script, autopilot, lockstep control
//   zelvarra pose-stand --state S ...    the rider's posing stand on top of the game's options
//   zelvarra settings list|get|set|unset the stored settings
//   zelvarra lan-scan [--seconds N]      the hosts that answer on the local network
//   zelvarra ad-server [--port P]        the house-ad server on its own
//   zelvarra check-ui [--scene NAME]     interface images without a picture
//   zelvarra map-tool --scene NAME       colliders and culling distances for a map scene
//
// New tools add a subcommand here (AddXCommand in CommandLine.cpp) and a Kind.
// The ride tool's first spelling (`zelvarra --headless --map M --bike N --duration S --telemetry F`)
// and `zelvarra --pose-stand ...` still work: they are read as the subcommands.
#include <string>
#include <vector>

#include "app/AdServerCommand.h"
#include "app/CheckUiCommand.h"
#include "app/LanScan.h"
#include "app/MapToolCommand.h"
#include "app/PoseStand.h"
#include "app/RideStart.h"
#include "app/SettingsCommand.h"
#include "app/WindowLoop.h"

namespace zelapp {

/// The ride tool's options (`zelvarra ride`).
struct RideToolOptions {
  std::string map;
  int bike = 0;
  /// Seconds of game time; negative: until the control input ends (with --control only).
  float duration = -1.0f;
  std::string script, autopilot, telemetry;
  /// Non-empty: record the ride's mix into this WAV file.
  std::string audioOut;
  /// "-": lockstep on stdin and stdout.
  std::string control;
  PilotOptions pilot;
  /// Saved data folder (--data-dir); "" the default.
  std::string dataDir;
};

/// The game's options (the default command, and under the posing stand).
struct GameOptions {
  bool headless = false;
  /// Seconds of game time; negative: the default (headless ride 30, headless scene 5, windowed
  /// until quit).
  float duration = -1.0f;
  std::string scene;
  /// Saved data folder (--data-dir); "" the default.
  std::string dataDir;
  RideOptions ride;
  /// A ride option was given (--map, --bike, --autopilot, ...): straight into a ride, without the
  /// intro and the menu.
  bool rideGiven = false;
  /// "pt" or "en" (--lang); "" the system language.
  std::string lang;
  /// Keys pressed on their own (--press SECONDS:KEY).
  std::vector<std::string> presses;
  WindowOptions window;
};

struct Command {
  enum class Kind { Game, Ride, PoseStand, Settings, LanScan, CheckUi, MapTool, AdServer };
  Kind kind = Kind::Game;
  GameOptions game;
  RideToolOptions rideTool;
  PoseStandOptions stand;
  SettingsCommand settings;
  LanScanOptions lanScan;
  AdServerOptions adServer;
  CheckUiCommand checkUi;
  MapToolCommand mapTool;
  /// >= 0: the parse ended the run (--help printed: 0; a bad command line: 2).
  int exit = -1;
};

/// Parses argv (the old spellings included); prints help or the parse error itself.
Command ParseCommandLine(int argc, char** argv);

}  // namespace zelapp
