#pragma once
// How zelvarra starts straight into a ride: the ride scene "GAME" and a map scene ("MAP" + index)
// side by side, the chosen bike spawned by the ride scene's local spawner. Optional helpers for
// runs without a player: an autopilot, a crash on purpose, pressing reset on the fall screen,
// one status line per second.
#include <string>

namespace CLI {
class App;
}
namespace zel {
class Engine;
}

namespace zelapp {

struct RideOptions {
  int map = 0;
  int bike = 0;
  /// "", "wheelie", "wheelie:DEGREES" or "cruise:KMH"; headless rides default to "wheelie".
  std::string autopilot;
  /// Game time (s) from which the autopilot loops the bike over backwards; negative: never.
  float crashAt = -1.0f;
  /// Game time (s) from which the trick is pressed in a wheelie until the rider takes it; negative: never.
  float trickAt = -1.0f;
  /// Seconds the fall screen stays up before the reset button is pressed; negative: never.
  /// Headless rides default to 2.
  float autoReset = -1.0f;
  /// Start in the first-person view.
  bool firstPerson = false;
  /// Non-empty: record the ride's mix into this WAV file.
  std::string audioOut;
};

/// True when the command line names a telemetry file (the ride tool's runs).
bool AsksForTelemetry(int argc, char** argv);
/// Adds --map, --bike, --autopilot, --crash-at, --trick-at, --auto-reset, --fpv and --audio-out.
void AddRideOptions(CLI::App& cli, RideOptions& options);
/// Registers the game's types and loaders, loads "GAME" and the map, and adds the director that
/// applies the options. False (with a message on stderr) for a bad map, bike or autopilot.
bool StartRide(zel::Engine& engine, RideOptions& options, bool headless);
/// Runs a started ride headless for `seconds` of game time, printing one status line per second.
int RunHeadlessRide(zel::Engine& engine, float seconds);

}  // namespace zelapp
