#pragma once
/// Base of the controls (button, toggle, slider, text field): interactable flag and a colour
/// tint on a target graphic for the normal, hovered, pressed and disabled states.
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiGraphic.h"

namespace zel {

class UiRect;

class UiSelectable : public Behaviour,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public PointerEnterHandler,
                     public PointerExitHandler {
 public:
  /// False: the control ignores pointers and shows disabledColor.
  bool interactable = true;
  /// The graphic tinted by state (null: none).
  UiGraphic* targetGraphic = nullptr;
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.92f, 0.92f, 0.92f, 1};
  Color pressedColor{0.75f, 0.75f, 0.75f, 1};
  Color disabledColor{0.6f, 0.6f, 0.6f, 0.5f};

  /// interactable, and no group above turns pointers off.
  bool IsInteractable() const;
  /// True while at least one pointer that went down on the control is held.
  bool IsPressed() const { return presses_ > 0; }
  /// The control's rectangle in screen pixels (y up); empty without a UiRect.
  Rect2D ScreenRect() const;

  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnPointerEnter(const PointerEvent& e) override;
  void OnPointerExit(const PointerEvent& e) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnLateUpdate() override { UpdateTint(); }
  /// Keyboard or gamepad focus (UiNavigation): shown as hovered.
  void SetFocused(bool on) {
    focused_ = on;
    UpdateTint();
  }
  bool IsFocused() const { return focused_; }
  /// Enter or A on the focused control when it is none of the navigator's own kinds.
  virtual void OnSubmit() {}
  /// True while the control uses the arrows, Enter and Esc itself (a colour picker being
  /// adjusted): the navigator leaves the keys to it.
  virtual bool TakesNavigationKeys() const { return false; }

 protected:
  /// A pointer pressed and released on the control (not cancelled, released inside it).
  virtual void OnClick(const PointerEvent&) {}
  virtual void OnPress(const PointerEvent&) {}
  void UpdateTint();

 private:
  int presses_ = 0;
  int hovers_ = 0;
  bool focused_ = false;
};

}  // namespace zel
