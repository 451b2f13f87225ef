#pragma once
// A hold button of the ride screen (throttle, brake, arrows, wheelie, rev): pressed while held.
// The release goes to the button wherever the finger lifts, so sliding off keeps it held.
#include "Scripts/UI/HoldSources.h"
#include "platform/core/Behaviour.h"
#include "platform/ui/PointerEvents.h"

namespace Zelvarra {

class ZelButton : public zel::Behaviour, public zel::PointerDownHandler, public zel::PointerUpHandler {
 public:
  /// True while the button is held (by a finger, the mouse or a bound key).
  bool pressed = false;
  ZEL_FIELDS(pressed)

  void OnPointerDown(const zel::PointerEvent& e) override { pressed = holders_.Set(e.id, true); }
  void OnPointerUp(const zel::PointerEvent& e) override { pressed = holders_.Set(e.id, false); }
  /// Holds or lets go on behalf of a source that is not a pointer (the desktop bindings).
  void SetHold(int holder, bool held) { pressed = holders_.Set(holder, held); }
  /// True while `holder` (a pointer id or kDesktopHolder) holds the button.
  bool HeldBy(int holder) const { return holders_.Holds(holder); }

 private:
  HoldSources holders_;
};

}  // namespace Zelvarra
