#pragma once
// The rider of runs without a player, shared by the game's headless ride and the ride tool:
// the autopilot, a crash on purpose from a given time, and the trick pressed in a wheelie.
#include "Scripts/Zelvarra/Bike/BikeAutopilot.h"
#include "Scripts/Zelvarra/Player/AnimState.h"

namespace Zelvarra {
class InputData;
class ZelController;
class ZelPlayer;
}  // namespace Zelvarra

namespace zelapp {

class RidePilot {
 public:
  bool usePilot = false;
  Zelvarra::BikeAutopilot pilot;
  /// Game time (s) from which the bike is looped over backwards; negative: never. One crash.
  float crashAt = -1.0f;
  /// Game time (s) from which the trick is pressed in a wheelie until the rider takes it; negative: never.
  float trickAt = -1.0f;
  /// Print the trick's press and the rider's states after it.
  bool report = false;

  /// Writes this frame's input (nothing while the bike lies crashed).
  void Drive(const Zelvarra::ZelController& bike, const Zelvarra::ZelPlayer* rider, Zelvarra::InputData& in,
             float now, float dt);

 private:
  bool trickPressed_ = false;
  float lastTrickPress_ = -1.0f;
  Zelvarra::AnimState lastState_ = Zelvarra::AnimState::Idle;
};

}  // namespace zelapp
