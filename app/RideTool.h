#pragma once
// The headless ride tool (`zelvarra ride`): one bike of the bike list on a map, driven by a CSV
// script, an autopilot or, in lockstep, by another program on stdin, faster than real time; one
// telemetry row per physics step.
#include "app/CommandLine.h"

namespace zelapp {

/// Runs the ride; the exit status (0 when it ran, else with a message on stderr).
int RunRideTool(const RideToolOptions& options);

}  // namespace zelapp
