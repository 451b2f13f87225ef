/*
 * Keeps a toggle's state, its graphic and its group in step. Clicks and both setters end in Set,
 * which has the group switch the other live toggles off before this one turns on, so their
 * listeners hear first. Toggle and group point at each other, and whichever is destroyed first
 * clears the link.
 */
#include "platform/ui/UiToggle.h"

#include <algorithm>

namespace zel {

void UiToggle::SetIsOn(bool on) { Set(on, true); }
void UiToggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void UiToggle::Set(bool on, bool notify) {
  // Comes before the unchanged test, so setting a toggle that is already on still clears the
  // others. Switching off skips it, which ends the recursion.
  if (on && group) group->NotifyOn(this, notify);
  if (isOn == on) {
    UpdateGraphic();
    return;
  }
  isOn = on;
  UpdateGraphic();
  if (!notify) return;
  onValueChanged.Invoke(isOn);
  UiCallArgs a;
  a.on = isOn;
  UiActions::Invoke(onValueChangedCalls, a);
}

void UiToggle::OnClick(const PointerEvent&) {
  // In a group that must keep one toggle on, the on toggle stays on.
  if (isOn && group && !group->allowSwitchOff) return;
  SetIsOn(!isOn);
}

void UiToggle::UpdateGraphic() {
  if (graphic) graphic->SetEnabled(isOn);
}

void UiToggle::OnCreate() {
  UpdateGraphic();
  if (group) group->Register(this);
  UiActions::Check(onValueChangedCalls, node());
}

void UiToggle::OnEnable() {
  UiSelectable::OnEnable();
  // Picks up a group assigned after creation; Register ignores duplicates.
  if (group) group->Register(this);
}

void UiToggle::OnDisable() { UiSelectable::OnDisable(); }

void UiToggle::OnDestroy() {
  if (group) group->Unregister(this);
  group = nullptr;
}

UiToggle* UiToggleGroup::ActiveToggle() const {
  for (auto* t : toggles_)
    if (t->isOn && t->IsLive()) return t;
  return nullptr;
}

void UiToggleGroup::SetAllTogglesOff(bool notify) {
  auto copy = toggles_;
  for (auto* t : copy) t->Set(false, notify);
}

void UiToggleGroup::Register(UiToggle* t) {
  if (std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) toggles_.push_back(t);
}

void UiToggleGroup::Unregister(UiToggle* t) { std::erase(toggles_, t); }

void UiToggleGroup::NotifyOn(UiToggle* on, bool notify) {
  // Iterates a copy, as listeners called from Set may change toggles_.
  auto copy = toggles_;
  for (auto* t : copy)
    if (t != on && t->isOn && t->IsLive()) t->Set(false, notify);
}

void UiToggleGroup::OnDestroy() {
  for (auto* t : toggles_) t->group = nullptr;
  toggles_.clear();
}

}  // namespace zel
