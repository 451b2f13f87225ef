#pragma once
/// The consent module: the player's choice about adverts, asked before the network starts.
/// Completions arrive on the main thread, never from inside the call that asked.
#include <functional>
#include <optional>

#include "platform/ads/AdTypes.h"

namespace zel {

class ConsentModule {
 public:
  using Callback = std::function<void(std::optional<FormError>)>;
  virtual ~ConsentModule() = default;
  /// Refreshes the consent information; `done` gets an error or none.
  virtual void Update(const ConsentRequestParameters& params, Callback done) = 0;
  /// Advert requests are allowed now.
  virtual bool CanRequestAds() const = 0;
  /// Whether the game must offer a way to change the choice later.
  virtual PrivacyOptionsRequirementStatus PrivacyOptionsStatus() const = 0;
  /// Shows the consent form when an answer is still needed; `done` when it is dismissed (or none was needed).
  virtual void LoadAndShowConsentFormIfRequired(Callback done) = 0;
  /// Shows the form again so the choice can be changed; `done` when it is dismissed.
  virtual void ShowPrivacyOptionsForm(Callback done) = 0;
};

}  // namespace zel
