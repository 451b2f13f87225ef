/*
 * Turns a failure into one line on stderr and a process status, and holds the text that explains
 * those statuses in the help.
 */
#include "app/ExitCode.h"

#include <cstdio>

namespace zelapp {

// Written by hand, not built from the enum: a new or renumbered ExitCode needs its line changed
// here as well.
std::string ExitCodeHelp() {
  return "Exit codes:\n"
         "  0    the run ended (or --help)\n"
         "  2    bad command line: unknown option, a number not finite or out of range, no such map, bike,\n"
         "       state or autopilot\n"
         "  3    authored data that does not load: a scene, a bike template, a ride script\n"
         "  4    a file that cannot be read or written (telemetry, screenshot)\n"
         "  5    no window or no picture\n"
         "  6    a bad line on the control input (ride --control -)\n"
         "  7    a network socket that cannot be opened (lan-scan)\n"
         "  130  stopped by SIGINT, 143 stopped by SIGTERM\n";
}

// Does not end the process: the caller has to return the value.
int Fail(ExitCode code, const std::string& message) {
  std::fprintf(stderr, "zelvarra: %s\n", message.c_str());
  std::fflush(stderr);
  return static_cast<int>(code);
}

}  // namespace zelapp
