#pragma once
// The ride tool's input from outside: a script file of timed rows, or lockstep control lines.
// Both carry throttle,steering,wheelie,revving, checked the same way where they enter.
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace Zelvarra {
class InputData;
}

namespace zelapp {

struct RideInput {
  /// -1 brake or reverse .. 1 full drive.
  float throttle = 0.0f;
  /// -1 left .. 1 right.
  float steering = 0.0f;
  bool wheelie = false;
  /// 0 .. 1.
  float revving = 0.0f;

  void ApplyTo(Zelvarra::InputData& in) const;
};

struct ScriptRow {
  /// Game time from which the row holds, s.
  float t = 0.0f;
  RideInput input;
};

/// "throttle,steering,wheelie,revving" (wheelie 0, 1, true or false); the error says which cell
/// is wrong.
zel::Result<RideInput> ParseControlLine(const std::string& line);
/// A script: the header t,throttle,steering,wheelie,revving, then rows in time order.
zel::Result<std::vector<ScriptRow>> ReadScript(const std::string& path);

}  // namespace zelapp
