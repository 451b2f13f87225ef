#pragma once
/// A floating on-screen stick: a press inside its area places the stick's base under the finger;
/// dragging deflects it. Horizontal and Vertical read −1..1 (right and up positive), zero inside
/// the dead zone, rising smoothly from its edge to the rim.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/ui/PointerEvents.h"

namespace zel {

class UiRect;

class VirtualJoystick : public Behaviour, public PointerDownHandler, public DragHandler, public PointerUpHandler {
 public:
  /// The stick's base; its radius (half its width) is full deflection.
  UiRect* background = nullptr;
  /// The knob, moved with the finger.
  UiRect* handle = nullptr;
  /// How far the knob may travel, fraction of the base's radius.
  float handleRange = 1.0f;
  /// Deflections below this fraction of full read as zero, 0..1.
  float deadZone = 0.1f;
  /// True: the base jumps to where the finger lands; false: it stays where it is authored.
  bool floating = true;
  ZEL_FIELDS(background, handle, handleRange, deadZone, floating)

  /// −1..1, right positive.
  float Horizontal() const { return input_.x; }
  /// −1..1, up positive.
  float Vertical() const { return input_.y; }
  Vec2 Direction() const { return input_; }
  /// The finger holding the stick (−2: none).
  int pointerId() const { return pointer_; }

  void OnDisable() override;
  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;

  /// Deflection for an offset from the base's centre of `offsetPx` with a base radius `radiusPx`.
  static Vec2 Deflection(Vec2 offsetPx, float radiusPx, float deadZone);

 private:
  void Release();
  Vec2 input_{0.0f};
  Vec2 centre_{0.0f};
  Vec2 home_{0.0f};
  int pointer_ = -2;
};

}  // namespace zel
