#pragma once
// The process exit codes of zelvarra, one per kind of failure (listed in --help), and the one
// way the front end reports a failure to the user.
#include <string>

namespace zelapp {

enum class ExitCode : int {
  Ok = 0,
  /// The command line is wrong: an unknown option, a number that is not finite or out of range,
  /// a map, bike, state or autopilot that does not exist.
  Usage = 2,
  /// Authored data does not load: a scene, a bike template, a ride script.
  Content = 3,
  /// A file cannot be read or written (telemetry, screenshot).
  File = 4,
  /// No window or no picture (display, GL context, screenshot capture).
  Display = 5,
  /// A bad line on the control input of a lockstep ride.
  Control = 6,
  /// A network socket cannot be opened (lan-scan).
  Network = 7,
  /// Stopped by SIGINT or SIGTERM before the end (128 + the signal's number: 130, 143).
  Signal = 128,
};

/// The table of exit codes, as shown at the end of --help.
std::string ExitCodeHelp();

/// Writes "zelvarra: <message>" on stderr and returns the code as an exit status.
int Fail(ExitCode code, const std::string& message);

}  // namespace zelapp
