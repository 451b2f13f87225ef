#include "Scripts/FPSMeter.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/ui/UiText.h"

namespace Zelvarra {

void FPSMeter::OnStart() { timeLeft = updateInterval; }

void FPSMeter::OnUpdate() { Tick(time().unscaledDeltaTime); }

void FPSMeter::Tick(float dt) {
  timeLeft -= dt;
  accum += dt;
  ++frames;
  if (timeLeft > 0.0f) return;
  // A zero-length interval would divide by zero; count it as no measurement.
  int fps = accum > 0.0f ? static_cast<int>(std::ceil(static_cast<float>(frames) / accum)) : 0;
  if (fpsText) {
    fpsText->SetText(std::to_string(fps) + " FPS");
    fpsText->color = cores.Evaluate(zel::Clamp01((static_cast<float>(fps) - 30.0f) / 60.0f));
  }
  accum = 0.0f;
  frames = 0;
  timeLeft = updateInterval;
}

}  // namespace Zelvarra
