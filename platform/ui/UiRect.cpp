/*
 * Works out where an element lies by climbing the parent chain to the nearest canvas and laying
 * out each level inside the one above. No rectangle is kept here, so a changed anchor or offset
 * shows in the next query. Canvas units become pixels by multiplying with that canvas's scale.
 */
#include "platform/ui/UiRect.h"

#include "platform/core/Node.h"
#include "platform/ui/Canvas.h"

namespace zel {

Rect2D UiRect::Layout(const Rect2D& parent) const {
  Vec2 origin{parent.x, parent.y}, span{parent.w, parent.h};
  Vec2 aMin = origin + anchorMin * span;
  Vec2 aMax = origin + anchorMax * span;
  Vec2 size = (aMax - aMin) + sizeDelta;
  // On one axis, a parent from 0 to 200, anchors 0.25 and 0.75, sizeDelta -20 and pivot 0.5 give a
  // span of 50 to 150, a size of 80 and a left edge at 60.
  Vec2 pivotAt = aMin + (aMax - aMin) * pivot + anchoredPosition;
  Vec2 pos = pivotAt - size * pivot;
  return {pos.x, pos.y, size.x, size.y};
}

void UiRect::SetOffsets(Vec2 offsetMin, Vec2 offsetMax) {
  sizeDelta = offsetMax - offsetMin;
  anchoredPosition = offsetMin + sizeDelta * pivot;
}

void UiRect::SetAnchors(Vec2 min, Vec2 max) {
  anchorMin = min;
  anchorMax = max;
  SetOffsets({0, 0}, {0, 0});
}

Rect2D UiRect::CanvasRect() const { return UiCanvasRectOf(node()); }

Rect2D UiRect::ScreenRect() const {
  Rect2D r = CanvasRect();
  float s = UiScaleOf(node());
  return {r.x * s, r.y * s, r.w * s, r.h * s};
}

void UiRect::SetScreenCenter(Vec2 px) {
  Rect2D r = ScreenRect();
  float s = UiScaleOf(node());
  if (s <= 0.0f) return;
  Vec2 centre{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
  anchoredPosition += (px - centre) / s;
}

Rect2D UiCanvasRectOf(const Node* n) {
  if (!n) return {};
  if (auto* c = n->GetComponent<Canvas>()) {
    Vec2 size = c->Size();
    return {0, 0, size.x, size.y};
  }
  Rect2D parent = n->parent() ? UiCanvasRectOf(n->parent()) : Rect2D{};
  if (auto* r = n->GetComponent<UiRect>()) return r->Layout(parent);
  return parent;
}

float UiScaleOf(const Node* n) {
  for (const Node* p = n; p; p = p->parent())
    if (auto* c = p->GetComponent<Canvas>()) return c->ScaleFactor();
  return 1.0f;
}

}  // namespace zel
