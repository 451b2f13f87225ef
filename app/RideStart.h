#pragma once
// How zelvarra starts straight into a ride, skipping the intro and the menu: the loading screen's
// routine adds the ride scene "GAME" and the map side by side and starts the chosen bike, as a
// ride from the menu does. Optional helpers for runs without a
// player: an autopilot, a crash on purpose, pressing reset on the fall screen, one status line
// per second.
#include <string>

#include "app/RidePilot.h"

namespace zel {
class Engine;
}

namespace zelapp {

struct RideOptions {
  /// A map index or scene name (MapScene).
  std::string map = "0";
  int bike = 0;
  /// "", "wheelie", "wheelie:DEGREES" or "cruise:KMH"; headless rides default to "wheelie".
  std::string autopilot;
  /// The autopilot's plan: a crash on purpose, tricks, a course, the lift.
  PilotOptions pilot;
  /// Seconds the fall screen stays up before the reset button is pressed; negative: never.
  /// Headless rides default to 2.
  float autoReset = -1.0f;
  bool autoResetGiven = false;
  /// Start in the first-person view.
  bool firstPerson = false;
  /// Non-empty: record the ride's mix into this WAV file.
  std::string audioOut;

  /// The ride's network game: a private one (a lone ride), hosted on the LAN, or joined.
  enum class Net { Private, Host, Join };
  Net net = Net::Private;
  /// Join: the host's dotted IPv4 address.
  std::string joinAddress;
  /// Host: the port to listen on (0: any free one, printed); join: the host's. Negative: the
  /// game's own (7777).
  int port = -1;
  /// The player's name instead of the stored one (when nameGiven).
  std::string name;
  bool nameGiven = false;
  /// Non-empty: one CSV row per frame and rider seen (wall-clock ms, name, own, x, y, z).
  std::string riderLog;
};

/// Loads "LOADING" with the map and bike to load, and adds the director that applies the options. 0, or the exit
/// status (with a message on stderr) for a bad map, bike or autopilot.
int StartRide(zel::Engine& engine, RideOptions& options);
/// Runs a started ride headless for `seconds` of game time, printing one status line per second.
/// Returns the exit status (a bike that could not be built, a signal). A networked ride runs at
/// the wall clock's pace.
int RunHeadlessRide(zel::Engine& engine, float seconds, bool paced = false);

}  // namespace zelapp
