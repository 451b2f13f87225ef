#pragma once
// Keeps a screen's interface inside the display's safe area, with a horizontal margin that
// holds even where the safe area reaches the edge. Read once, when the object is created.
#include "platform/core/Behaviour.h"
#include "platform/ui/UiRect.h"

namespace Zelvarra {

class SafeArea : public zel::Behaviour {
 public:
  /// The rectangle of its own object.
  zel::UiRect* safezone = nullptr;
  /// Pixels.
  int defaultMarginHorizontal = 50;
  ZEL_FIELDS(safezone, defaultMarginHorizontal)

  void OnCreate() override;
  void ApplySafeArea();
};

}  // namespace Zelvarra
