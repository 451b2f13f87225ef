#pragma once
// A screen text with the bike's display gear, 1-based; written only when the gear changes.
#include "platform/core/Behaviour.h"
#include "platform/core/Weak.h"
#include "platform/core/Reflect.h"
#include "platform/ui/UiText.h"

namespace Zelvarra {

class ZelController;

class GearLabel : public zel::Behaviour {
 public:
  /// The text that shows the gear.
  zel::UiText* speedo = nullptr;
  zel::Weak<ZelController> moto;
  /// The last gear index written.
  int lastG = 0;
  ZEL_FIELDS(speedo)

  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace Zelvarra
