#pragma once
/// Base of the visible elements: a colour, a tint set by the control that owns the element,
/// and whether the element catches pointers.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/render/DrawList2D.h"

namespace zel {

class UiSystem;
class UiRect;

/// What a graphic needs to draw itself.
struct UiDrawContext {
  DrawList2D& list;
  UiSystem& ui;
  /// Pixels per canvas unit.
  float scale = 1.0f;
  /// Screen height, pixels (to turn y-up rectangles into the draw list's y-down ones).
  float screenHeight = 0.0f;
  /// Opacity of the groups above, 0..1.
  float alpha = 1.0f;
  /// A y-up rectangle in canvas units as a y-down rectangle in screen pixels.
  Rect2D ToScreen(const Rect2D& canvasRect) const {
    return {canvasRect.x * scale, screenHeight - (canvasRect.y + canvasRect.h) * scale, canvasRect.w * scale,
            canvasRect.h * scale};
  }
};

class UiGraphic : public Behaviour {
 public:
  /// Base colour (RGBA 0..1).
  Color color{1, 1, 1, 1};
  /// Catches pointers over its rectangle.
  bool raycastTarget = true;
  /// Multiplied into the colour by the control owning this graphic (run time only).
  Color tint{1, 1, 1, 1};

  /// Colour with tint and the groups' opacity applied.
  Color FinalColor(float groupAlpha) const {
    Color c = color * tint;
    c.a *= groupAlpha;
    return c;
  }
  /// Draws into ctx.list; `rect` is this element's rectangle in canvas units.
  virtual void Draw(UiDrawContext& ctx, const Rect2D& rect) = 0;
};

}  // namespace zel
