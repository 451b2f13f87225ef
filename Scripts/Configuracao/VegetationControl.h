#pragma once
// The vegetation density: the highest vegetation group the maps show, kept in the settings
// store. The last one created is `instance`; the maps' groups listen to it.
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/ui/UiSlider.h"

namespace Zelvarra {

class VegetationControl : public zel::Behaviour {
 public:
  /// The last created, or null.
  inline static VegetationControl* instance = nullptr;
  /// Raised when the level was stored.
  zel::Event<> onVegetationChanged;
  /// The level slider (may be absent).
  zel::UiSlider* vegUI = nullptr;
  ZEL_FIELDS(vegUI)

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

  /// The stored level (default 2), read anew on every call.
  int GetVegetation();
  /// `val` to the nearest whole number (halves to the even one), stored; flush; raises onVegetationChanged.
  void SetVegetation(float val);
};

}  // namespace Zelvarra
