/*
 * Connects a screen's button to the advert service's consent controller. At start it registers its
 * node there and sets its own visibility; a press reopens the privacy form.
 */
#include "Scripts/ZelADs/PrivacyButton.h"

#include "Scripts/ZelADs/ZelADs.h"
#include "Scripts/ZelADs/ZelADsConsent.h"
#include "platform/ads/AdServices.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/ui/UiButton.h"

namespace Zelvarra {

void PrivacyButton::OnStart() {
  // Unset: the button drawn under this node (a widget template placed as its child).
  if (!button) button = node()->GetComponentInChildren<zel::UiButton>();
  if (button) button->onClick.Add([this] { Press(); }, this);
  ZelADs* ads = ZelADs::Instance;
  ZelADsConsent* consent = ads ? ads->consentController : nullptr;
  if (!consent) {
    node()->SetActive(false);
    return;
  }
  // Registered whatever the status is now: if the consent update finishes later, GatherConsent can
  // still show this node.
  consent->consentButton = node();
  node()->SetActive(engine().GetSystem<zel::AdServices>().consent().PrivacyOptionsStatus() ==
                    zel::PrivacyOptionsRequirementStatus::Required);
}

void PrivacyButton::OnDestroy() {
  if (button) button->onClick.RemoveOwner(this);
}

void PrivacyButton::Press() {
  ZelADs* ads = ZelADs::Instance;
  if (!ads || !ads->consentController) return;
  ads->consentController->ShowPrivacyOptions([](std::optional<std::string> error) {
    if (error) zel::Log::Error("Falha ao receber consentimento " + *error);
    // Reached after an error too, because StartSDK itself checks whether consent allows adverts.
    if (ZelADs::Instance) ZelADs::Instance->StartSDK();
  });
}

}  // namespace Zelvarra
