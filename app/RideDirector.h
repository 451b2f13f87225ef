#pragma once
// Plays the rider in runs without a player: drives the autopilot, crashes on purpose, presses
// reset on the fall screen, and reports what happens on stdout. A bike that cannot be built
// ends the run: said on stderr, and on screen for a few seconds when there is a window.
#include <string>

#include "app/RidePilot.h"
#include "platform/core/Behaviour.h"

namespace Zelvarra {
class NetPlayer;
class ZelController;
}  // namespace Zelvarra

namespace zelapp {

class RideDirector : public zel::Behaviour {
 public:
  /// The ride scene's input hub is switched off when the local player appears (the autopilot drives).
  bool disableHub = false;
  RidePilot pilot;
  float autoReset = -1.0f;
  bool firstPerson = false;
  /// Print crash, fall screen and reset events.
  bool report = false;

  void OnUpdate() override;
  /// One status line: time, speed, gear, pitch, crashed, hearts.
  void PrintStatus() const;

 private:
  /// The ride's local networked player, looked up each time: the ride comes after the loading
  /// screen and goes with a return to the menu.
  Zelvarra::NetPlayer* LocalPlayer() const;
  Zelvarra::ZelController* Bike() const;
  void StopForFailure();
  bool wasCrashed_ = false;
  bool failed_ = false;
  float failedAt_ = 0.0f;
  bool fallShown_ = false;
  /// The reset was pressed on the fall screen shown now.
  bool resetPressed_ = false;
  bool viewSet_ = false;
  bool hubDone_ = false;
  float fallShownAt_ = 0.0f;
};

}  // namespace zelapp
