#pragma once
// A privacy button of a screen: hidden until the consent step says the choice must stay
// changeable, then it reopens the consent form. It hands itself to the advert service's consent
// step when it starts, since the service outlives the screens that hold the button.
#include "platform/core/Behaviour.h"

namespace zel {
class UiButton;
}

namespace Zelvarra {

class PrivacyButton : public zel::Behaviour {
 public:
  /// The button pressed; unset, the first one under this node.
  zel::UiButton* button = nullptr;
  ZEL_FIELDS(button)

  void OnStart() override;
  void OnDestroy() override;
  /// Reopens the consent form; adverts start if the new answer allows them.
  void Press();
};

}  // namespace Zelvarra
