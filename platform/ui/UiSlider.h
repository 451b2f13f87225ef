#pragma once
/// A value between a minimum and a maximum, set by pressing or dragging along the slider.
#include "platform/core/Event.h"
#include "platform/ui/UiActions.h"
#include "platform/ui/UiSelectable.h"

namespace zel {

class UiRect;

enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class UiSlider : public UiSelectable, public DragHandler {
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  /// Values are rounded to whole numbers (halves to even).
  bool wholeNumbers = false;
  float value = 0.0f;
  /// SliderDirection as an int.
  SliderDirection direction = SliderDirection::LeftToRight;
  /// Stretched from the start up to the value (null: none).
  UiRect* fillRect = nullptr;
  /// Placed at the value (null: none).
  UiRect* handleRect = nullptr;
  /// Authored calls run after onValueChanged, with the new value.
  std::vector<UiCall> onValueChangedCalls;
  ZEL_FIELDS(interactable, targetGraphic, normalColor, highlightedColor, pressedColor, disabledColor, minValue,
             maxValue, wholeNumbers, value, direction, fillRect, handleRect, onValueChangedCalls)
  /// Raised with the new value when a drag or SetValue changes it.
  Event<float> onValueChanged;

  void SetValue(float v);
  /// Sets the value (clamped, rounded) and moves fill and handle without raising onValueChanged.
  void SetValueWithoutNotify(float v);
  /// Value as 0..1 of the range.
  float NormalizedValue() const;
  void SetNormalizedValue(float t);

  void OnCreate() override;
  void OnDrag(const PointerEvent& e) override;

 protected:
  void OnPress(const PointerEvent& e) override;

 private:
  void Set(float v, bool notify);
  void SetFromPointer(Vec2 px);
  void UpdateVisuals();
};

}  // namespace zel
