#pragma once
/// An on/off switch, alone or in a group where one toggle at a time is on.
#include <vector>

#include "platform/core/Event.h"
#include "platform/ui/UiActions.h"
#include "platform/ui/UiSelectable.h"

namespace zel {

class UiToggleGroup;

class UiToggle : public UiSelectable {
 public:
  bool isOn = false;
  /// Group this toggle belongs to (null: none).
  UiToggleGroup* group = nullptr;
  /// Shown while on (the check mark), hidden while off.
  UiGraphic* graphic = nullptr;
  /// Authored calls run after onValueChanged, with the new state.
  std::vector<UiCall> onValueChangedCalls;
  ZEL_FIELDS(interactable, targetGraphic, normalColor, highlightedColor, pressedColor, disabledColor, isOn, group, graphic,
             onValueChangedCalls)
  /// Raised with the new state when it changes through a click or SetIsOn.
  Event<bool> onValueChanged;

  void SetIsOn(bool on);
  /// Sets the state (and the group's others) without raising onValueChanged.
  void SetIsOnWithoutNotify(bool on);

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  void OnClick(const PointerEvent&) override;

 private:
  friend class UiToggleGroup;
  void Set(bool on, bool notify);
  void UpdateGraphic();
};

class UiToggleGroup : public Component {
 public:
  /// True: the on toggle may be switched off, leaving none on.
  bool allowSwitchOff = false;
  ZEL_FIELDS(allowSwitchOff)

  /// Toggles that name this group (hidden ones included; only shown ones take part).
  const std::vector<UiToggle*>& toggles() const { return toggles_; }
  /// The toggle that is on (null: none).
  UiToggle* ActiveToggle() const;
  void SetAllTogglesOff(bool notify = true);

  void OnDestroy() override;

 private:
  friend class UiToggle;
  void Register(UiToggle* t);
  void Unregister(UiToggle* t);
  /// `on` was switched on: switch the others off.
  void NotifyOn(UiToggle* on, bool notify);
  std::vector<UiToggle*> toggles_;
};

}  // namespace zel
