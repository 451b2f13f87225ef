/*
 * Keeps a number within two limits and shows it by moving the anchors of the fill and the handle.
 * Presses and drags become a fraction of the control's length, then a value, and end in Set just
 * as calls from code do. Set clamps, rounds, updates the visuals and then notifies, in that order.
 */
#include "platform/ui/UiSlider.h"

#include <cmath>

#include "platform/ui/UiRect.h"

namespace zel {

void UiSlider::SetValue(float v) { Set(v, true); }
void UiSlider::SetValueWithoutNotify(float v) { Set(v, false); }

void UiSlider::Set(float v, bool notify) {
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  if (std::isnan(v)) return;
  v = Clamp(v, lo, hi);
  if (wholeNumbers) v = std::nearbyint(v);
  // Compared after clamping and rounding, so pushing past a limit already reached notifies nobody.
  bool changed = v != value;
  value = v;
  UpdateVisuals();
  if (!changed || !notify) return;
  onValueChanged.Invoke(value);
  UiCallArgs a;
  a.value = value;
  UiActions::Invoke(onValueChangedCalls, a);
}

float UiSlider::NormalizedValue() const {
  if (maxValue == minValue) return 0.0f;
  return Clamp01((value - minValue) / (maxValue - minValue));
}

void UiSlider::SetNormalizedValue(float t) { SetValue(LerpUnclamped(minValue, maxValue, Clamp01(t))); }

void UiSlider::OnCreate() {
  Set(value, false);
  UiActions::Check(onValueChangedCalls, node());
}

void UiSlider::OnPress(const PointerEvent& e) { SetFromPointer(e.position); }

void UiSlider::OnDrag(const PointerEvent& e) {
  if (!IsInteractable() || !IsPressed()) return;
  SetFromPointer(e.position);
}

void UiSlider::SetFromPointer(Vec2 px) {
  Rect2D r = ScreenRect();
  bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  float len = vertical ? r.h : r.w;
  if (len <= 0.0f) return;
  float t = vertical ? (px.y - r.y) / len : (px.x - r.x) / len;
  // RightToLeft with left edge 100 and width 200: a press at 150 gives 0.25, flipped to 0.75,
  // which is 7.5 on a 0 to 10 range without whole numbers.
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1.0f - t;
  SetNormalizedValue(t);
}

void UiSlider::UpdateVisuals() {
  float t = NormalizedValue();
  bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  int axis = vertical ? 1 : 0;
  if (fillRect) {
    fillRect->anchorMin[axis] = reversed ? 1.0f - t : 0.0f;
    fillRect->anchorMax[axis] = reversed ? 1.0f : t;
  }
  if (handleRect) {
    float at = reversed ? 1.0f - t : t;
    handleRect->anchorMin[axis] = handleRect->anchorMax[axis] = at;
  }
}

}  // namespace zel
