#pragma once
// The headless ride tool: rides one bike of the bike list on a map, driven by a CSV script or an
// autopilot, faster than real time, and writes one telemetry row per physics step.
//
//   zelvarra --headless --map MAP --bike INDEX --duration SECONDS
//            [--script FILE.csv | --autopilot cruise:KMH | --autopilot wheelie] --telemetry OUT.csv
namespace zelapp {

/// True when the command line asks for a ride (it names a map).
bool RideToolWanted(int argc, char** argv);
/// Runs the ride; 0 when it ran, non-zero with a message on stderr for a bad map, bike or script.
int RunRideTool(int argc, char** argv);

}  // namespace zelapp
