#include "Scripts/UI/TouchUI.h"

namespace Zelvarra {

void TouchUI::OnPointerDown(const zel::PointerEvent& e) {
  if (pointer_ != kNone) return;
  pointer_ = e.id;
  lastPos = e.position;
}

void TouchUI::OnDrag(const zel::PointerEvent& e) {
  if (e.id != pointer_) return;
  camerax = e.position.x - lastPos.x;
  lastPos = e.position;
}

void TouchUI::OnLateUpdate() {
  // Everyone has read this frame's step; a finger that does not move next frame turns nothing.
  camerax = 0.0f;
}

void TouchUI::OnPointerUp(const zel::PointerEvent& e) {
  if (e.id != pointer_) return;
  pointer_ = kNone;
  camerax = 0.0f;
}

}  // namespace Zelvarra
