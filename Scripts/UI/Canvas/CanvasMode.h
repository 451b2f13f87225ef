#pragma once
// Tells tablets from phones, for whoever asks (it does nothing by itself).
#include "platform/core/Behaviour.h"
#include "platform/ui/Canvas.h"

namespace Zelvarra {

class CanvasMode : public zel::Behaviour {
 public:
  /// The screen's canvas scaler.
  zel::Canvas* canvas = nullptr;
  ZEL_FIELDS(canvas)
  /// Screens of at least this diagonal are tablets, inches.
  static constexpr float TabletThresholdInches = 7.0f;

  /// On a mobile platform: a diagonal of at least 7 inches, or (without the DPI) a model name
  /// with "tablet", "tab" or "pad". Never on a desktop.
  bool IsTablet() const;
  bool IsPhone() const;
};

}  // namespace Zelvarra
