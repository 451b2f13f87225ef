#include "app/RidePilot.h"

#include <cstdio>
#include <string>

#include "Scripts/InputHUB/InputData.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "Scripts/Zelvarra/Player/ZelPlayer.h"

namespace zelapp {

void RidePilot::Drive(const Zelvarra::ZelController& bike, const Zelvarra::ZelPlayer* rider,
                      Zelvarra::InputData& in, float now, float dt) {
  if (bike.crashed) crashAt = -1.0f;  // one crash on purpose
  if (usePilot && !bike.crashed) {
    if (crashAt >= 0 && now >= crashAt) {
      // Full power with the front up and no brake: the bike goes over backwards.
      in.throttle = 1.0f;
      in.wheelie = true;
      in.steering = 0.0f;
      in.revving = 0.0f;
    } else {
      pilot.Drive(bike, in, dt);
    }
    // Pressed as the trick button is, again every quarter second until the rider takes it: the
    // rider decides what a press does at the bike's pitch, and drops one too early.
    if (trickAt >= 0 && now >= trickAt && bike.onWheelie && rider) {
      if (rider->state == Zelvarra::AnimState::TrickA || rider->state == Zelvarra::AnimState::TrickB) {
        trickAt = -1.0f;
      } else if (!in.doTrick && now - lastTrickPress_ >= 0.25f) {
        in.doTrick = true;
        lastTrickPress_ = now;
        if (report && !trickPressed_) std::printf("trick pressed from t=%.2fs: pitch=%.1f\n", now, bike.wheelieAngle);
        trickPressed_ = true;
      }
    }
  }
  if (rider && report) {
    if (trickPressed_ && rider->state != lastState_)
      std::printf("rider state at t=%.2fs: %s\n", now, std::string(Zelvarra::AnimStateName(rider->state)).c_str());
    lastState_ = rider->state;
  }
}

}  // namespace zelapp
