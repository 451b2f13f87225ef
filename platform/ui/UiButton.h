#pragma once
/// A push button: raises onClick when a pointer that went down on it lifts inside it.
#include "platform/core/Event.h"
#include "platform/ui/UiActions.h"
#include "platform/ui/UiSelectable.h"

namespace zel {

class UiButton : public UiSelectable {
 public:
  /// Authored calls run after onClick.
  std::vector<UiCall> onClickCalls;
  ZEL_FIELDS(interactable, targetGraphic, normalColor, highlightedColor, pressedColor, disabledColor, onClickCalls)
  Event<> onClick;

  void OnCreate() override { UiActions::Check(onClickCalls, node()); }
  /// Clicks as a pointer would (keyboard or gamepad confirm, tests).
  void Click() {
    onClick.Invoke();
    UiActions::Invoke(onClickCalls, {});
  }

 protected:
  void OnClick(const PointerEvent&) override { Click(); }
};

}  // namespace zel
