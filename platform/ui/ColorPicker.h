#pragma once
/// A colour picker: a hue bar and a saturation/value square. Setting the colour from code and
/// every drag step raise onColorChanged with the colour now shown.
#include <memory>

#include "platform/core/Event.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiGraphic.h"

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

class ColorPicker : public Behaviour, public PointerDownHandler, public DragHandler {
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
  ZEL_FIELDS(svArea, hueArea, svHandle, hueHandle, preview, color)
  /// Raised with the colour after SetColor and after every press or drag step on an area.
  Event<Color> onColorChanged;

  Color CurrentColor() const { return color; }
  Hsv CurrentHsv() const { return hsv_; }
  /// Shows `c` and raises onColorChanged with it.
  void SetColor(const Color& c);
  void SetColorWithoutNotify(const Color& c);

  void OnCreate() override;
  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;

 private:
  enum class Area { None, SatVal, Hue };
  void PickAt(Vec2 px, int pointerId);
  void UpdateVisuals();
  Hsv hsv_;
  Area dragging_ = Area::None;
  int pointer_ = -2;
};

}  // namespace zel
