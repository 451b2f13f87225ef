#pragma once
// A hold button of the same behaviour as ZelButton, for layouts that pair two of them.
#include "Scripts/UI/HoldSources.h"
#include "platform/core/Behaviour.h"
#include "platform/ui/PointerEvents.h"

namespace Zelvarra {

class ZelDualButton : public zel::Behaviour, public zel::PointerDownHandler, public zel::PointerUpHandler {
 public:
  /// True while the button is held.
  bool pressed = false;
  ZEL_FIELDS(pressed)

  void OnPointerDown(const zel::PointerEvent& e) override { pressed = holders_.Set(e.id, true); }
  void OnPointerUp(const zel::PointerEvent& e) override { pressed = holders_.Set(e.id, false); }
  void SetHold(int holder, bool held) { pressed = holders_.Set(holder, held); }

 private:
  HoldSources holders_;
};

}  // namespace Zelvarra
