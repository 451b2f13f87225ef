#pragma once
/// Keyboard and gamepad use of a menu screen: the arrows or the d-pad move the focus to the
/// nearest control in that direction, Enter or A activates it (a button clicks, a toggle turns
/// on or flips, a text field takes the keyboard), Left and Right change a focused slider, and
/// Esc or B clicks the screen's back button. Pointers keep working as before.
///
/// One navigator per screen (its controls are those under its node); when several are live, the
/// one enabled last has the keys (a screen opened over another takes them, and gives them back
/// when it hides).
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/ui/UiButton.h"

namespace zel {

class UiSelectable;

class UiNavigation : public Behaviour {
 public:
  /// Focused when the screen opens (null: none until the first arrow press picks the first control).
  UiSelectable* firstSelected = nullptr;
  /// Clicked by Esc or B (null: those do nothing here).
  UiButton* backButton = nullptr;
  /// Step of a focused slider per Left or Right press, as a share of its range.
  float sliderStep = 0.1f;
  /// Left and Right move the focus (false: they are the screen's own, such as a showroom that
  /// browses with them; a focused slider still takes them).
  bool moveLeftRight = true;
  ZEL_FIELDS(firstSelected, backButton, sliderStep, moveLeftRight)

  /// The focused control (null: none).
  UiSelectable* focused() const;
  /// Moves the focus (null clears it). Only the navigator with the keys shows its focus; the
  /// others keep theirs hidden until the keys come back.
  void Focus(UiSelectable* s);
  /// Moves the focus to the nearest control in the direction (x right, y up).
  void Move(Vec2 dir);
  void Activate();
  void Back();
  /// The controls that can take the focus now: live, interactable, under this node.
  std::vector<UiSelectable*> Candidates() const;
  /// True when this navigator has the keys (the last one enabled among the live ones).
  bool HasKeys() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

 private:
  UiSelectable* focused_ = nullptr;
  std::weak_ptr<const void> focusedAlive_;
  long enabledFrame_ = -1;
};

}  // namespace zel
