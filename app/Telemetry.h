#pragma once
// The ride tool's telemetry: one CSV row per physics step, the same columns in a file and on the
// lockstep interface's stdout.
#include <cstdio>

namespace zel {
class Engine;
}
namespace Zelvarra {
class ZelController;
}

namespace zelapp {

inline constexpr const char* kTelemetryHeader =
    "t,x,y,z,speedKmh,currGear,currentGear,visualGear,rpmN,in_acceleration,in_steering,in_wheelie,"
    "onWheelie,wheelieAngle,leanAngle,crashed,pitchRate";

/// Nose-up rotation rate of the bike's frame, degrees per second.
float PitchRate(const Zelvarra::ZelController& bike);
/// One row for the bike now (the time is the physics clock's).
void WriteTelemetryRow(std::FILE* out, const zel::Engine& engine, const Zelvarra::ZelController& bike);

}  // namespace zelapp
