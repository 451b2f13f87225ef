#pragma once
// Every key the game keeps in the settings store, with the type its readers expect. Keys made
// from a bike's paint identifier (bikeID + "_colordata") are strings.
#include <optional>
#include <string_view>

#include "platform/device/SettingsStore.h"

namespace Zelvarra::SettingKeys {

inline constexpr const char* kDados = "dados";
inline constexpr const char* kPlayerName = "playername";
inline constexpr const char* kUiOpacity = "uiopacity";
inline constexpr const char* kVegetation = "vegetation";
inline constexpr const char* kTutorial = "tutorial";
inline constexpr const char* kResetBike = "resetbike";
inline constexpr const char* kBikeIndex = "bikeindex";
inline constexpr const char* kOffTicket = "offticket";
inline constexpr const char* kOffline = "offline";
inline constexpr const char* kDevDevice = "devdevice";
inline constexpr const char* kServerIp = "serverip";
inline constexpr const char* kShirtsData = "shirtsdata";
inline constexpr const char* kHelmetsData = "helmetsdata";
inline constexpr const char* kCurrentShirt = "currentShirt";
inline constexpr const char* kCurrentHelmet = "currentHelmet";
inline constexpr const char* kGloves = "gloves";
inline constexpr const char* kColorDataSuffix = "_colordata";
/// Address of the online tip document ("" or absent: no request).
inline constexpr const char* kTipUrl = "tipurl";
/// The player's answer about adverts (1 allowed, 0 declined), kept by the consent module.
inline constexpr const char* kAdConsent = "adconsent";

/// Opacity of the on-screen controls while "uiopacity" is absent.
inline constexpr float kDefaultUiOpacity = 0.3f;
/// Vegetation level while "vegetation" is absent.
inline constexpr int kDefaultVegetation = 2;

/// The stored opacity of the on-screen controls, kept within 0..1 (an edited file may hold anything).
float StoredUiOpacity(zel::SettingsStore& store);

/// The type the game reads `key` as; nothing for a key the game does not use.
std::optional<zel::SettingType> TypeOfKey(std::string_view key);

}  // namespace Zelvarra::SettingKeys
