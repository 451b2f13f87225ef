#include "platform/ui/UiNavigation.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/input/Input.h"
#include "platform/ui/UiInputField.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiToggle.h"

namespace zel {

namespace {

Vec2 Centre(const UiSelectable* s) {
  const Rect2D r = s->ScreenRect();
  return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

}  // namespace

void UiNavigation::OnEnable() {
  auto& nav = engine().GetSystem<UiSystem>().navigators;
  std::erase(nav, this);
  // The screen below keeps its focus for when the keys come back, but shows none meanwhile: one
  // frame on the screen, where the keys go.
  if (!nav.empty())
    if (UiSelectable* below = nav.back()->focused()) below->SetFocused(false);
  nav.push_back(this);
  enabledFrame_ = time().frameCount;
  if (firstSelected) Focus(firstSelected);
}

void UiNavigation::OnDisable() {
  auto& nav = engine().GetSystem<UiSystem>().navigators;
  const bool hadKeys = HasKeys();
  std::erase(nav, this);
  Focus(nullptr);
  if (hadKeys && !nav.empty())
    if (UiSelectable* below = nav.back()->focused()) below->SetFocused(true);
}

bool UiNavigation::HasKeys() const {
  const auto& nav = engine().GetSystem<UiSystem>().navigators;
  return !nav.empty() && nav.back() == this;
}

UiSelectable* UiNavigation::focused() const { return focusedAlive_.expired() ? nullptr : focused_; }

void UiNavigation::Focus(UiSelectable* s) {
  if (UiSelectable* old = focused(); old && old != s) old->SetFocused(false);
  focused_ = s;
  focusedAlive_ = s ? s->AliveToken() : std::weak_ptr<const void>();
  if (s) s->SetFocused(HasKeys());
}

std::vector<UiSelectable*> UiNavigation::Candidates() const {
  std::vector<UiSelectable*> out;
  for (UiSelectable* s : node()->GetComponentsInChildren<UiSelectable>()) {
    if (!s->IsLive() || !s->IsInteractable()) continue;
    const Rect2D r = s->ScreenRect();
    if (r.w <= 0 || r.h <= 0) continue;
    out.push_back(s);
  }
  return out;
}

void UiNavigation::Move(Vec2 dir) {
  const auto all = Candidates();
  if (all.empty()) return;
  UiSelectable* from = focused();
  if (!from || std::find(all.begin(), all.end(), from) == all.end()) {
    // Nothing focused yet: the top-left control.
    Focus(*std::min_element(all.begin(), all.end(), [](auto* a, auto* b) {
      const Vec2 ca = Centre(a), cb = Centre(b);
      return ca.y != cb.y ? ca.y > cb.y : ca.x < cb.x;
    }));
    return;
  }
  const Rect2D a = from->ScreenRect();
  const bool vertical = dir.y != 0;
  UiSelectable* best = nullptr;
  float bestScore = 0;
  for (UiSelectable* s : all) {
    if (s == from) continue;
    const Rect2D b = s->ScreenRect();
    const Vec2 d = Centre(s) - Centre(from);
    const float along = d.x * dir.x + d.y * dir.y;
    if (along <= 1.0f) continue;
    // Sideways distance as the gap between the two rectangles: a control that overlaps the
    // focused one across the direction is straight ahead, however wide either is, and beats
    // every control beside that line (Right from a toggle goes to its neighbour in the row, not
    // to a nearer-centred button of the next row).
    const float gap = vertical ? std::max({0.0f, b.x - (a.x + a.w), a.x - (b.x + b.w)})
                               : std::max({0.0f, b.y - (a.y + a.h), a.y - (b.y + b.h)});
    const float score = along + 3.0f * gap + (gap > 0 ? 1e6f : 0.0f);
    if (!best || score < bestScore) {
      best = s;
      bestScore = score;
    }
  }
  if (best) Focus(best);
}

void UiNavigation::Activate() {
  UiSelectable* s = focused();
  if (!s || !s->IsLive() || !s->IsInteractable()) return;
  if (auto* b = dynamic_cast<UiButton*>(s)) {
    b->Click();
  } else if (auto* t = dynamic_cast<UiToggle*>(s)) {
    // In a group a press chooses; alone it flips, as a tap does.
    t->SetIsOn(t->group ? true : !t->isOn);
  } else if (auto* f = dynamic_cast<UiInputField*>(s)) {
    engine().GetSystem<UiSystem>().Focus(f);
  } else {
    s->OnSubmit();
  }
}

void UiNavigation::Back() {
  if (backButton && backButton->IsLive() && backButton->IsInteractable()) backButton->Click();
}

void UiNavigation::OnUpdate() {
  // The key that opened this screen is not for it.
  if (!HasKeys() || time().frameCount == enabledFrame_) return;
  // A field being typed into keeps the keys.
  if (engine().GetSystem<UiSystem>().focusedField()) return;
  if (UiSelectable* f = focused(); f && f->TakesNavigationKeys()) return;
  const Input& in = engine().GetSystem<Input>();
  const Gamepad* pad = in.FirstGamepad();
  auto pressed = [&](Key k, GamepadButton b) { return in.GetKeyDown(k) || (pad && pad->Down(b)); };
  const bool left = pressed(Key::Left, GamepadButton::DpadLeft);
  const bool right = pressed(Key::Right, GamepadButton::DpadRight);
  if (auto* slider = dynamic_cast<UiSlider*>(focused()); slider && (left || right)) {
    const float step = (slider->maxValue - slider->minValue) * sliderStep;
    slider->SetValue(slider->value + (right ? step : -step));
  } else if (left && moveLeftRight) {
    Move({-1, 0});
  } else if (right && moveLeftRight) {
    Move({1, 0});
  }
  if (pressed(Key::Up, GamepadButton::DpadUp)) Move({0, 1});
  if (pressed(Key::Down, GamepadButton::DpadDown)) Move({0, -1});
  if (pressed(Key::Return, GamepadButton::A)) Activate();
  else if (pressed(Key::Escape, GamepadButton::B)) Back();
}

}  // namespace zel
