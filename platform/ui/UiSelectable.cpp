/*
 * Counts the pointers pressing and hovering over a control and turns those counts, with the focus
 * flag, into one tint. A press counts only if the control is interactable at that moment, and its
 * release is a click only if it still is and the pointer is inside. Subclasses act through OnPress
 * and OnClick.
 */
#include "platform/ui/UiSelectable.h"

#include "platform/core/Node.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiRect.h"

namespace zel {

bool UiSelectable::IsInteractable() const { return interactable && UiGroup::TakesPointers(node()); }

Rect2D UiSelectable::ScreenRect() const {
  auto* r = node()->GetComponent<UiRect>();
  return r ? r->ScreenRect() : Rect2D{};
}

void UiSelectable::OnPointerDown(const PointerEvent& e) {
  if (!IsInteractable()) return;
  ++presses_;
  OnPress(e);
  UpdateTint();
}

void UiSelectable::OnPointerUp(const PointerEvent& e) {
  // No counted press: the control was not interactable when the pointer went down, or was disabled
  // since.
  if (presses_ == 0) return;
  --presses_;
  if (!e.cancelled && IsInteractable() && ScreenRect().Contains(e.position)) {
    // A click may unload the control's own scene (a menu button that changes scenes).
    const auto alive = AliveToken();
    OnClick(e);
    if (alive.expired()) return;
  }
  UpdateTint();
}

void UiSelectable::OnPointerEnter(const PointerEvent&) {
  ++hovers_;
  UpdateTint();
}

void UiSelectable::OnPointerExit(const PointerEvent&) {
  // OnDisable may have zeroed the count while the pointer was still over the control.
  if (hovers_ > 0) --hovers_;
  UpdateTint();
}

void UiSelectable::OnEnable() { UpdateTint(); }

void UiSelectable::OnDisable() {
  presses_ = hovers_ = 0;
  if (targetGraphic) targetGraphic->tint = normalColor;
}

void UiSelectable::UpdateTint() {
  if (!targetGraphic) return;
  if (!IsInteractable())
    targetGraphic->tint = disabledColor;
  else if (presses_ > 0)
    targetGraphic->tint = pressedColor;
  else if (hovers_ > 0 || focused_)
    targetGraphic->tint = highlightedColor;
  else
    targetGraphic->tint = normalColor;
}

}  // namespace zel
