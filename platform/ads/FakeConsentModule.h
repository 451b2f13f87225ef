#pragma once
/// A scriptable consent module for tests. Answers come through the main-thread executor in the
/// next frame.
#include <optional>

#include "platform/ads/ConsentModule.h"

namespace zel {

class AdServices;

class FakeConsentModule : public ConsentModule {
 public:
  explicit FakeConsentModule(AdServices& services) : services_(services) {}

  /// What Update reports (none: success).
  std::optional<FormError> updateError;
  /// A form must be shown; the player's answer to it.
  bool formRequired = false;
  bool formAllows = true;
  /// What CanRequestAds answers before any form (a consent stored earlier).
  bool canRequestAds = false;
  PrivacyOptionsRequirementStatus privacyStatus = PrivacyOptionsRequirementStatus::NotRequired;

  int updates = 0, formsShown = 0, privacyFormsShown = 0;

  void Update(const ConsentRequestParameters& params, Callback done) override;
  bool CanRequestAds() const override { return canRequestAds; }
  PrivacyOptionsRequirementStatus PrivacyOptionsStatus() const override { return privacyStatus; }
  void LoadAndShowConsentFormIfRequired(Callback done) override;
  void ShowPrivacyOptionsForm(Callback done) override;

 private:
  void Post(Callback done, std::optional<FormError> e);
  AdServices& services_;
};

}  // namespace zel
