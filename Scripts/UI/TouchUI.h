#pragma once
// The look area behind the ride controls: its horizontal drag turns the chase camera.
// camerax is the step between the last two drag events and stays until the next one or the
// release, because the camera reads it every frame.
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/ui/PointerEvents.h"

namespace Zelvarra {

class TouchUI : public zel::Behaviour,
                public zel::PointerDownHandler,
                public zel::DragHandler,
                public zel::PointerUpHandler {
 public:
  /// Screen position (pixels) of the last press or drag event.
  zel::Vec2 lastPos{0.0f};
  /// Horizontal pixels between the last two drag events; 0 after the release.
  float camerax = 0.0f;
  ZEL_FIELDS(lastPos, camerax)

  void OnPointerDown(const zel::PointerEvent& e) override;
  void OnDrag(const zel::PointerEvent& e) override;
  void OnPointerUp(const zel::PointerEvent& e) override;

 private:
  /// The finger that owns the area; a second finger on it is ignored, else the step would
  /// jump between the two fingers' positions.
  int pointer_ = kNone;
  static constexpr int kNone = -2;
};

}  // namespace Zelvarra
