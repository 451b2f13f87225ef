/*
 * Classifies taps with a small state machine: the first press schedules SendClick, releases
 * advance the state, and SendClick reports and resets it.
 */
#include "Scripts/UI/TrickBtn.h"

#include <algorithm>

namespace Zelvarra {

void TrickBtn::OnPointerDown(const zel::PointerEvent&) {
  if (state != BtnState::None) return;
  state = BtnState::Holding;
  CallLater(delay, [this] { SendClick(); });
}

void TrickBtn::OnPointerUp(const zel::PointerEvent&) {
  if (state == BtnState::Holding)
    state = BtnState::Single;
  else if (state == BtnState::Single)
    state = BtnState::Double;
}

void TrickBtn::SendClick() {
  // Single is 2, so one release sends 1.
  if (onPress.Count() > 0) onPress.Invoke(std::max(static_cast<int>(state) - 1, 0));
  state = BtnState::None;
}

}  // namespace Zelvarra
