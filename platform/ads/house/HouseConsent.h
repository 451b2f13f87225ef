#pragma once
/// The consent module of the house adverts. The player's answer lives in the settings store
/// ("adconsent": 1 allowed, 0 declined); until there is one, the start-up flow shows a short form
/// (which adverts the game shows, that nothing is personalised; allow or decline). The privacy
/// options are always offered, so the choice can be changed later.
#include <string>

#include "platform/ads/ConsentModule.h"
#include "platform/core/Weak.h"

namespace zel {

class Engine;
class AdServices;
class Node;

class HouseConsent : public ConsentModule {
 public:
  /// The settings-store key of the answer.
  static constexpr const char* kKey = "adconsent";

  HouseConsent(Engine& engine, AdServices& services);

  void Update(const ConsentRequestParameters& params, Callback done) override;
  bool CanRequestAds() const override;
  PrivacyOptionsRequirementStatus PrivacyOptionsStatus() const override {
    return PrivacyOptionsRequirementStatus::Required;
  }
  void LoadAndShowConsentFormIfRequired(Callback done) override;
  void ShowPrivacyOptionsForm(Callback done) override;

  /// The form while it is shown (tests press its buttons).
  Node* form() const { return form_.get(); }

 private:
  void ShowForm(Callback done);
  void Answer(bool allow, Callback done);
  Engine& engine_;
  AdServices& services_;
  Weak<Node> form_;
};

}  // namespace zel
