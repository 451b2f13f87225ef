#pragma once
// The look area behind the ride controls: its horizontal drag turns the chase camera.
// camerax is this frame's drag step: it goes back to 0 after the frame, so a resting finger
// turns nothing.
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
  /// Horizontal pixels dragged this frame; 0 in a frame without a drag step.
  float camerax = 0.0f;
  ZEL_FIELDS(lastPos, camerax)

  void OnPointerDown(const zel::PointerEvent& e) override;
  void OnDrag(const zel::PointerEvent& e) override;
  void OnPointerUp(const zel::PointerEvent& e) override;
  void OnLateUpdate() override;

 private:
  /// The finger that owns the area; a second finger on it is ignored, else the step would
  /// jump between the two fingers' positions.
  int pointer_ = kNone;
  static constexpr int kNone = -2;
};

}  // namespace Zelvarra
