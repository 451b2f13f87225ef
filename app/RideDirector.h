#pragma once
// Plays the rider in runs without a player: drives the autopilot, crashes on purpose, presses
// reset on the fall screen, and reports what happens on stdout.
#include <string>

#include "Scripts/Zelvarra/Bike/BikeAutopilot.h"
#include "Scripts/Zelvarra/Player/AnimState.h"
#include "platform/core/Behaviour.h"

namespace Zelvarra {
class LocalRideSpawner;
class ZelController;
}  // namespace Zelvarra

namespace zelapp {

class RideDirector : public zel::Behaviour {
 public:
  Zelvarra::LocalRideSpawner* spawner = nullptr;
  bool usePilot = false;
  Zelvarra::BikeAutopilot pilot;
  float crashAt = -1.0f;
  /// Game time (s) from which the trick is pressed in a wheelie until the rider takes it; negative: never.
  float trickAt = -1.0f;
  float autoReset = -1.0f;
  bool firstPerson = false;
  /// Print crash, fall screen and reset events.
  bool report = false;

  void OnUpdate() override;
  /// One status line: time, speed, gear, pitch, crashed, hearts.
  void PrintStatus() const;

 private:
  Zelvarra::ZelController* Bike() const;
  bool wasCrashed_ = false;
  bool trickPressed_ = false;
  float lastTrickPress_ = -1.0f;
  Zelvarra::AnimState lastState_ = Zelvarra::AnimState::Idle;
  bool fallShown_ = false;
  /// The reset was pressed on the fall screen shown now.
  bool resetPressed_ = false;
  bool viewSet_ = false;
  float fallShownAt_ = 0.0f;
};

}  // namespace zelapp
