#pragma once
/// A push button: raises onClick when a pointer that went down on it lifts inside it.
#include "platform/core/Event.h"
#include "platform/ui/UiSelectable.h"

namespace zel {

class UiButton : public UiSelectable {
 public:
  ZEL_FIELDS(interactable, targetGraphic, normalColor, highlightedColor, pressedColor, disabledColor)
  Event<> onClick;

 protected:
  void OnClick(const PointerEvent&) override { onClick.Invoke(); }
};

}  // namespace zel
