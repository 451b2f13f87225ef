#pragma once
// On-screen frames-per-second display, coloured from slow (start of `cores`) to fast (end).
#include "platform/core/Behaviour.h"
#include "platform/core/Gradient.h"

namespace zel {
class UiText;
}

namespace Zelvarra {

class FPSMeter : public zel::Behaviour {
 public:
  zel::UiText* fpsText = nullptr;
  float updateInterval = 1.0f;
  float accum = 0.0f;
  int frames = 0;
  float timeLeft = 0.0f;
  zel::Gradient cores;
  ZEL_FIELDS(fpsText, updateInterval, cores)

  void OnStart() override;
  void OnUpdate() override;
  /// Counts one frame of `dt` seconds (unscaled) and refreshes the text when the interval ends.
  void Tick(float dt);
};

}  // namespace Zelvarra
