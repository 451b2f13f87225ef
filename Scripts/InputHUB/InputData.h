#pragma once
// The player's input for this ride, written by the input hub every frame and read by the local
// bike, the rider and the camera. One shared data object for the whole run; never saved.
#include <string>
#include <vector>

#include "platform/core/AssetStore.h"
#include "platform/core/Reflect.h"

namespace Zelvarra {

class InputData : public zel::Asset {
 public:
  /// Smoothed steering -1..1; positive turns right.
  float steering = 0.0f;
  /// -1 brake or reverse, 0 none, +1 drive.
  float throttle = 0.0f;
  /// Wheelie requested.
  bool wheelie = false;
  /// Engine revved without drive, 0..1, eased.
  float revving = 0.0f;
  /// Horizontal drag of the look area this frame in screen pixels, sign reversed.
  float camerax = 0.0f;
  /// One-shot request to switch between seated and standing; cleared by the rider.
  bool changeRidingPosition = false;
  /// One-shot trick request; cleared by the rider.
  bool doTrick = false;

  ZEL_FIELDS(steering, throttle, wheelie, revving, camerax, changeRidingPosition, doTrick)
};

}  // namespace Zelvarra
