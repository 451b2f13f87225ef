#pragma once
/// A panel or picture: a plain colour (optionally with rounded corners) or a texture, with a
/// fill amount for progress bars and gauges.
#include <vector>

#include "platform/render/Texture.h"
#include "platform/ui/UiGraphic.h"

namespace zel {


enum class FillMethod { None = 0, Horizontal = 1, Vertical = 2, Radial = 3 };

class UiImage : public UiGraphic {
 public:
  /// Null: a plain colour panel.
  Texture* texture = nullptr;
  /// Corner radius, canvas units (plain colour panels only).
  float cornerRadius = 0.0f;
  /// How a partial fill is drawn (FillMethod as an int).
  FillMethod fillMethod = FillMethod::None;
  /// Shown part, 0..1.
  float fillAmount = 1.0f;
  /// Horizontal: 0 fills from the left, 1 from the right. Vertical: 0 from the bottom, 1 from
  /// the top. Radial: 0 clockwise from the top, 1 counter-clockwise from the top.
  int fillOrigin = 0;
  ZEL_FIELDS(color, raycastTarget, texture, cornerRadius, fillMethod, fillAmount, fillOrigin)

  void Draw(UiDrawContext& ctx, const Rect2D& rect) override;
};

/// The filled part of `r` (y up) for a linear fill, same units as `r`.
Rect2D LinearFillRect(const Rect2D& r, FillMethod method, float amount, int origin);
/// A radial fill of `r` (y up) as vertical strips, `columns` of them at most: the points whose
/// angle from the top, clockwise (or counter-clockwise for origin 1), is below amount · 360°.
std::vector<Rect2D> RadialFillStrips(const Rect2D& r, float amount, int origin, int columns = 32);

}  // namespace zel
