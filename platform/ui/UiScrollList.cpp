#include "platform/ui/UiScrollList.h"

#include "platform/core/Node.h"
#include "platform/ui/UiRect.h"

namespace zel {

void UiScrollList::OnDrag(const PointerEvent& e) {
  float s = UiScaleOf(node());
  if (s > 0.0f) ScrollBy(e.delta / s);
}

void UiScrollList::ScrollBy(Vec2 d) {
  if (!content) return;
  if (!horizontal) d.x = 0.0f;
  if (!vertical) d.y = 0.0f;
  content->anchoredPosition += d;
  Rect2D view = UiCanvasRectOf(node());
  Rect2D c = content->CanvasRect();
  // Per axis: content larger than the view may not uncover either edge; smaller content
  // keeps its top (or left) edge on the view's.
  Vec2 fix{0.0f};
  if (c.w > view.w) {
    if (c.x > view.x) fix.x = view.x - c.x;
    else if (c.x + c.w < view.x + view.w) fix.x = view.x + view.w - (c.x + c.w);
  } else {
    fix.x = view.x - c.x;
  }
  if (c.h > view.h) {
    if (c.y > view.y) fix.y = view.y - c.y;
    else if (c.y + c.h < view.y + view.h) fix.y = view.y + view.h - (c.y + c.h);
  } else {
    fix.y = (view.y + view.h) - (c.y + c.h);
  }
  if (!horizontal) fix.x = 0.0f;
  if (!vertical) fix.y = 0.0f;
  content->anchoredPosition += fix;
}

}  // namespace zel
