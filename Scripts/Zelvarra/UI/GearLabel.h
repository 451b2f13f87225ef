#pragma once
// The bike's display gear, 1-based, on a text of its dash; written only when the gear changes.
#include "platform/core/Behaviour.h"
#include "platform/core/Reflect.h"
#include "platform/core/Weak.h"
#include "platform/render/TextLabel3D.h"

namespace Zelvarra {

class ZelController;

class GearLabel : public zel::Behaviour {
 public:
  /// The text that shows the gear (a world text: the label sits on the bike).
  zel::TextLabel3D* speedo = nullptr;
  zel::Weak<ZelController> moto;
  /// The last gear index written.
  int lastG = 0;
  ZEL_FIELDS(speedo)

  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace Zelvarra
