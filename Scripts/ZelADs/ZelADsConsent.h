#pragma once
// The consent step in front of the adverts: refreshes the player's consent at start-up, shows
// the form when one is needed, shows the privacy button when the choice must stay changeable,
// and reopens the form on request. Errors of the consent module reach the caller as a message.
#include <functional>
#include <optional>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Weak.h"

namespace zel {
class ConsentModule;
}

namespace Zelvarra {

class ZelADsConsent : public zel::Behaviour {
 public:
  using Completion = std::function<void(std::optional<std::string> error)>;

  /// The privacy button; may be absent (and may belong to a scene that is gone).
  zel::Weak<zel::Node> consentButton;
  ZEL_FIELDS(consentButton)

  /// The start-up flow; `onComplete` gets an error message, or none on success.
  void GatherConsent(Completion onComplete);
  /// Shows the privacy options; `onComplete` (if given) when the form is dismissed.
  void ShowPrivacyOptions(Completion onComplete);
  /// The consent allows advert requests now.
  bool CanRequestAds();

 private:
  zel::ConsentModule& consent();
};

}  // namespace Zelvarra
