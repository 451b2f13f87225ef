/*
 * Answers two questions about the settings store: the usable opacity of the controls, and which
 * type a key holds. TypeOfKey tries the table of fixed names first, then the ending shared by the
 * per-bike paint keys.
 */
#include "Scripts/SaveGame/SettingKeys.h"

#include <array>
#include <utility>

namespace Zelvarra::SettingKeys {

float StoredUiOpacity(zel::SettingsStore& store) {
  const float v = store.GetFloat(kUiOpacity, kDefaultUiOpacity);
  // A stored 1.7 reads as 1 and -0.2 as 0; the store itself is not changed.
  return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

std::optional<zel::SettingType> TypeOfKey(std::string_view key) {
  using T = zel::SettingType;
  // A new key needs a row here and a larger array size. A size beyond the rows given would add
  // entries with an empty name.
  static constexpr std::array<std::pair<std::string_view, T>, 18> kTable{{
      {kDados, T::String},      {kPlayerName, T::String},   {kUiOpacity, T::Float},      {kVegetation, T::Int},
      {kTutorial, T::Int},      {kResetBike, T::Int},       {kBikeIndex, T::Int},        {kOffTicket, T::Int},
      {kOffline, T::Int},       {kDevDevice, T::Int},       {kServerIp, T::String},      {kShirtsData, T::String},
      {kHelmetsData, T::String}, {kCurrentShirt, T::Int},   {kCurrentHelmet, T::Int},    {kGloves, T::Int},
      {kTipUrl, T::String},     {kAdConsent, T::Int},
  }};
  for (const auto& [name, type] : kTable)
    if (name == key) return type;
  const std::string_view suffix = kColorDataSuffix;
  // Strictly longer, so the bare suffix without a bike identifier is no key; the test also keeps
  // the subtraction from wrapping below zero.
  if (key.size() > suffix.size() && key.substr(key.size() - suffix.size()) == suffix) return T::String;
  return std::nullopt;
}

}  // namespace Zelvarra::SettingKeys
