/*
 * Plays the consent form with answers preset by the test; state changes during the call, while the
 * completion waits in the AdServices queue.
 */
#include "platform/ads/FakeConsentModule.h"

#include "platform/ads/AdServices.h"

namespace zel {

void FakeConsentModule::Post(Callback done, std::optional<FormError> e) {
  services_.RunOnMainThread([done = std::move(done), e] {
    if (done) done(e);
  });
}

void FakeConsentModule::Update(const ConsentRequestParameters&, Callback done) {
  ++updates;
  Post(std::move(done), updateError);
}

void FakeConsentModule::LoadAndShowConsentFormIfRequired(Callback done) {
  if (formRequired) {
    ++formsShown;
    // A form is needed once: a second call skips this block, keeps canRequestAds as it is and
    // still completes without error.
    formRequired = false;
    canRequestAds = formAllows;
  }
  Post(std::move(done), std::nullopt);
}

void FakeConsentModule::ShowPrivacyOptionsForm(Callback done) {
  ++privacyFormsShown;
  canRequestAds = formAllows;
  Post(std::move(done), std::nullopt);
}

}  // namespace zel
