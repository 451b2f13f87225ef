#pragma once
// The rider's posing stand from the command line: the ride starts as usual, then the bike is
// frozen, pitched to the state's wheelie angle, the rider put in authoring mode with the stored
// pose of the chosen state, and a camera placed beside it, so `--screenshot` shows one pose.
//
//   zelvarra pose-stand --bike N --state S [--lean L] [--pitch DEG] [--anim-only] [--view V]
//            --screenshot out.png --at 1.5
#include <string>

namespace zel {
class Engine;
}

namespace zelapp {

struct PoseStandOptions {
  /// AnimState number (0..7) or its name.
  std::string state = "Riding";
  /// Lean -1..1 used instead of the measured one.
  float lean = 0.0f;
  /// Bike pitch in degrees, nose up; negative: the state's usual angle (the option takes 0..90).
  float pitch = -1.0f;
  /// All IK weights 0: the clips alone.
  bool animOnly = false;
  /// left, right, front, rear or chase (the game's own camera).
  std::string view = "left";
};

/// Adds the stand to a started ride. 0, or the exit status (with a message on stderr) for a bad
/// state or view.
int StartPoseStand(zel::Engine& engine, const PoseStandOptions& options);
/// The AnimState number for a number or a name; -1 when neither.
int ParseAnimState(const std::string& s);

}  // namespace zelapp
