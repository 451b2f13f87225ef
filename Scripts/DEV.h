#pragma once
// The hidden developer mode: four presses of the right buttons in a row switch the advert
// service to the ad network's test unit, for this launch and the later ones ("devdevice").
#include <array>

#include "platform/core/Behaviour.h"

namespace Zelvarra {

class DEV : public zel::Behaviour {
 public:
  /// The developer code: four button values (a scene setting).
  std::array<int, 4> seckey{};
  /// Correct presses so far.
  int index = 0;
  ZEL_FIELDS(seckey)

  void OnStart() override;
  /// One press of a code button; a wrong one switches this listener off.
  void KeyAdd(int val);
};

}  // namespace Zelvarra
