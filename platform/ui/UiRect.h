#pragma once
/// The rectangle of a user-interface element, laid out inside its parent's rectangle.
/// Units are canvas units (the canvas reference resolution); x right, y up. Anchors are
/// fractions of the parent's rectangle: anchorMin is the lower-left corner, anchorMax the
/// upper-right. Equal anchors give a fixed-size element at a point; spread anchors stretch it.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/render/DrawList2D.h"

namespace zel {

class UiRect : public Component {
 public:
  /// Lower-left anchor, fraction (0..1) of the parent's rectangle.
  Vec2 anchorMin{0.5f, 0.5f};
  /// Upper-right anchor, fraction (0..1) of the parent's rectangle.
  Vec2 anchorMax{0.5f, 0.5f};
  /// The point of this rectangle (fraction of its own size) placed at the anchored position.
  Vec2 pivot{0.5f, 0.5f};
  /// Offset of the pivot from the anchor point (between the anchors), canvas units.
  Vec2 anchoredPosition{0.0f, 0.0f};
  /// Size minus the anchors' span, canvas units (the size itself when the anchors meet).
  Vec2 sizeDelta{100.0f, 100.0f};
  ZEL_FIELDS(anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta)

  /// This rectangle inside `parent` (both canvas units).
  Rect2D Layout(const Rect2D& parent) const;
  /// Lower-left corner relative to the lower-left anchor, canvas units.
  Vec2 OffsetMin() const { return anchoredPosition - sizeDelta * pivot; }
  /// Upper-right corner relative to the upper-right anchor, canvas units.
  Vec2 OffsetMax() const { return anchoredPosition + sizeDelta * (Vec2(1.0f) - pivot); }
  /// Sets both corner offsets, keeping anchors and pivot.
  void SetOffsets(Vec2 offsetMin, Vec2 offsetMax);
  /// Stretches to fill the anchors between `min` and `max` exactly (zero offsets).
  void SetAnchors(Vec2 min, Vec2 max);

  /// Rectangle in canvas units (the parent chain up to the canvas laid out now).
  Rect2D CanvasRect() const;
  /// Rectangle in screen pixels, bottom-left origin, y up.
  Rect2D ScreenRect() const;
  /// Moves the rectangle (through anchoredPosition) so its centre is at a screen point, pixels.
  void SetScreenCenter(Vec2 px);
  /// True when the screen point (pixels, y up) lies inside.
  bool ContainsScreenPoint(Vec2 px) const { return ScreenRect().Contains(px); }
};

/// Rectangle of any node of a user-interface tree, canvas units: a canvas fills the screen, a
/// node with a UiRect lays out inside its parent, a node without one takes its parent's.
Rect2D UiCanvasRectOf(const Node* n);
/// Pixels per canvas unit for the canvas above `n` (1 without a canvas).
float UiScaleOf(const Node* n);

}  // namespace zel
