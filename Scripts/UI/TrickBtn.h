#pragma once
// A button that tells a hold from a single and a double tap: the first press opens a window
// of `delay` seconds; releases inside it are counted, further presses are not. At the end of
// the window onPress gets 0 (still held), 1 (one release) or 2 (two or more).
#include <cstdint>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/ui/PointerEvents.h"

namespace Zelvarra {

enum class BtnState : int32_t { None = 0, Holding = 1, Single = 2, Double = 3 };

class TrickBtn : public zel::Behaviour, public zel::PointerDownHandler, public zel::PointerUpHandler {
 public:
  /// Classification in progress.
  BtnState state = BtnState::None;
  /// Length of the classification window, seconds.
  float delay = 0.4f;
  /// Raised at the end of the window: 0 hold, 1 single tap, 2 double tap.
  zel::Event<int> onPress;
  ZEL_FIELDS(state, delay)

  void OnPointerDown(const zel::PointerEvent& e) override;
  void OnPointerUp(const zel::PointerEvent& e) override;
  /// The end of the window (scheduled by the first press).
  void SendClick();
};

}  // namespace Zelvarra
