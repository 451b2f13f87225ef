#pragma once
/// A viewport that clips its children and scrolls its content by dragging. Presses still reach
/// the buttons inside; their drags come here (buttons take no drags).
#include <string>
#include <vector>

#include "platform/ui/PointerEvents.h"
#include "platform/core/Behaviour.h"

namespace zel {

class UiRect;

class UiScrollList : public Behaviour, public DragHandler {
 public:
  /// The moving child holding the rows.
  UiRect* content = nullptr;
  bool horizontal = false;
  bool vertical = true;
  ZEL_FIELDS(content, horizontal, vertical)

  void OnDrag(const PointerEvent& e) override;
  /// Moves the content by `canvasUnits`, kept so it never leaves a gap at either end.
  void ScrollBy(Vec2 canvasUnits);
};

}  // namespace zel
