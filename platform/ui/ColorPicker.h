#pragma once
/// A colour picker: a hue bar and a saturation/value square. Setting the colour from code and
/// every drag step raise onColorChanged with the colour now shown; the end of a drag (or of an
/// adjustment by keys) raises onEditEnded.
///
/// Keys and gamepad: the picker takes the navigator's focus like any control; Enter or A starts
/// adjusting the square (Left/Right saturation, Up/Down value, held keys repeat), Enter or A again
/// switches to the hue bar and back, Esc or B stops adjusting.
#include <memory>

#include "platform/core/Event.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiGraphic.h"
#include "platform/ui/UiSelectable.h"

namespace zel {

class UiRect;
class UiImage;
class Texture;

/// Hue 0..1 (a full turn), saturation and value 0..1.
struct Hsv {
  float h = 0, s = 0, v = 0;
};
Hsv RgbToHsv(const Color& c);
Color HsvToRgb(const Hsv& hsv, float alpha = 1.0f);

/// The hue bar: all hues from the bottom (0) to the top (1). Hue is piecewise linear in six
/// segments, so a 7-texel texture drawn with bilinear filtering is the exact gradient.
class UiHueGradient : public UiGraphic {
 public:
  ZEL_FIELDS(color, raycastTarget)
  ~UiHueGradient() override;
  void Draw(UiDrawContext& ctx, const Rect2D& rect) override;

 private:
  std::unique_ptr<Texture> tex_;
};

/// The saturation/value square of one hue: saturation grows to the right, value upward. For one
/// hue each channel is bilinear in saturation and value, so a 2 x 2 texture of the corners drawn
/// with bilinear filtering is the exact square.
class UiSatValGradient : public UiGraphic {
 public:
  /// Hue shown, 0..1 (the picker sets it).
  float hue = 0.0f;
  ZEL_FIELDS(color, raycastTarget, hue)
  ~UiSatValGradient() override;
  void Draw(UiDrawContext& ctx, const Rect2D& rect) override;

 private:
  std::unique_ptr<Texture> tex_;
  float texHue_ = -1.0f;
};

class ColorPicker : public UiSelectable, public DragHandler {
 public:
  /// The saturation/value square (its UiSatValGradient, if any, follows the hue).
  UiRect* svArea = nullptr;
  /// The hue bar (hue grows upward).
  UiRect* hueArea = nullptr;
  UiRect* svHandle = nullptr;
  UiRect* hueHandle = nullptr;
  /// Shows the picked colour (null: none).
  UiImage* preview = nullptr;
  /// Starting colour.
  Color color{1, 0, 0, 1};
  /// Change of saturation, value or hue per key press or repeat, 0..1.
  float keyStep = 0.05f;
  ZEL_FIELDS(svArea, hueArea, svHandle, hueHandle, preview, color, keyStep)
  /// Raised with the colour after SetColor and after every press or drag step on an area.
  Event<Color> onColorChanged;
  /// Raised with the colour when the pointer that dragged lifts (or is cancelled) and when an
  /// adjustment by keys stops: the moment to keep the colour for good.
  Event<Color> onEditEnded;

  Color CurrentColor() const { return color; }
  Hsv CurrentHsv() const { return hsv_; }
  /// Shows `c` and raises onColorChanged with it.
  void SetColor(const Color& c);
  void SetColorWithoutNotify(const Color& c);

  /// True while keys adjust the square or the hue bar.
  bool AdjustingByKeys() const { return keyArea_ != Area::None; }
  /// True while the hue bar (not the square) takes the keys.
  bool KeysOnHue() const { return keyArea_ == Area::Hue; }

  void OnCreate() override;
  void OnDisable() override;
  void OnUpdate() override;
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnSubmit() override;
  bool TakesNavigationKeys() const override;

 private:
  enum class Area { None, SatVal, Hue };
  void PickAt(Vec2 px, int pointerId);
  void UpdateVisuals();
  /// Steps the area taking the keys by (dx, dy) key steps and notifies.
  void Nudge(int dx, int dy);
  void StopKeys();
  Hsv hsv_;
  Area dragging_ = Area::None;
  int pointer_ = -2;
  Area keyArea_ = Area::None;
  long keysFrame_ = -1;
  /// Direction held for the key repeat, and when it next repeats (unscaled seconds).
  int heldX_ = 0, heldY_ = 0;
  float nextRepeat_ = 0.0f;
  /// The knobs' authored colours; the knob of the area taking the keys shows the focus colour.
  Color svKnobColor_{1, 1, 1, 1}, hueKnobColor_{1, 1, 1, 1};
};

}  // namespace zel
