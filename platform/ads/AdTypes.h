#pragma once
/// Plain records of the ad network and its consent module.
#include <string>
#include <vector>

namespace zel {

/// Error codes of an advert load, as the game's listeners know them.
namespace AdErrorCode {
inline constexpr int kInternal = 0;
inline constexpr int kInvalidRequest = 1;
inline constexpr int kNetwork = 2;
/// No advert to give: the unit has none, or adverts are off.
inline constexpr int kNoFill = 3;
}  // namespace AdErrorCode

struct AdError {
  int code = AdErrorCode::kInternal;
  std::string message;
};

/// What watching an advert earned.
struct AdReward {
  std::string type = "reward";
  double amount = 1;
};

/// Handed to the completion of the network's start.
struct InitializationStatus {
  /// Name of the network that started.
  std::string adapter;
  bool ready = true;
};

struct RequestConfiguration {
  /// Devices that are only ever shown test adverts.
  std::vector<std::string> testDeviceIds;
};

/// One advert request; nothing personalised is ever asked for, so it carries nothing yet.
struct AdRequest {};

/// An error of the consent module.
struct FormError {
  int code = 0;
  std::string message;
};

enum class PrivacyOptionsRequirementStatus { Unknown, NotRequired, Required };

struct ConsentRequestParameters {};

}  // namespace zel
