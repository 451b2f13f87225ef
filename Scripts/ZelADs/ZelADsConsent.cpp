/*
 * Wraps the engine's consent module and passes its form errors on as plain messages. GatherConsent
 * updates the consent state first and then lets the module show a form if one is required; an
 * update error ends the flow before that.
 */
#include "Scripts/ZelADs/ZelADsConsent.h"

#include "platform/ads/AdServices.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"

namespace Zelvarra {

zel::ConsentModule& ZelADsConsent::consent() { return engine().GetSystem<zel::AdServices>().consent(); }

bool ZelADsConsent::CanRequestAds() { return consent().CanRequestAds(); }

void ZelADsConsent::GatherConsent(Completion onComplete) {
  zel::Weak<ZelADsConsent> self = this;
  consent().Update(zel::ConsentRequestParameters{}, [self, onComplete](std::optional<zel::FormError> error) {
    if (error) {
      if (onComplete) onComplete(error->message);
      return;
    }
    ZelADsConsent* s = self.get();
    if (!s) return;
    // A button that started before this update finished may have hidden itself on the older
    // status, so it is shown here if the options turn out to be required.
    if (zel::Node* b = s->consentButton.get();
        b && s->consent().PrivacyOptionsStatus() == zel::PrivacyOptionsRequirementStatus::Required)
      b->SetActive(true);
    s->consent().LoadAndShowConsentFormIfRequired([onComplete](std::optional<zel::FormError> e) {
      if (onComplete) onComplete(e ? std::optional<std::string>(e->message) : std::nullopt);
    });
  });
}

void ZelADsConsent::ShowPrivacyOptions(Completion onComplete) {
  consent().ShowPrivacyOptionsForm([onComplete](std::optional<zel::FormError> e) {
    if (onComplete) onComplete(e ? std::optional<std::string>(e->message) : std::nullopt);
  });
}

}  // namespace Zelvarra
