/*
 * Loads one language of the texts into a map and fills in a placeholder on lookup. A file that is
 * missing or malformed is logged and gives an empty table, from which Get returns the keys
 * themselves.
 */
#include "platform/ads/house/HouseTexts.h"

#include <nlohmann/json.hpp>

#include "platform/core/AssetStore.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"

namespace zel {

HouseTexts HouseTexts::Load(Engine& engine, const std::string& path) {
  HouseTexts t;
  auto text = engine.assets().ReadText(path);
  if (!text) {
    Log::Error("Textos dos anúncios não encontrados: " + text.error());
    return t;
  }
  const auto doc = nlohmann::json::parse(text.value(), nullptr, false);
  const std::string lang = engine.GetSystem<Device>().SystemLanguageIsPortuguese() ? "pt" : "en";
  // The key must be known to exist before doc[lang], as a const JSON object cannot add it.
  if (!doc.is_object() || !doc.contains(lang) || !doc[lang].is_object()) {
    Log::Error("Textos dos anúncios inválidos: " + path);
    return t;
  }
  for (auto& [k, v] : doc[lang].items())
    if (v.is_string()) t.texts_[k] = v.get<std::string>();
  return t;
}

std::string HouseTexts::Get(const std::string& key, const std::string& arg) const {
  auto it = texts_.find(key);
  std::string s = it != texts_.end() ? it->second : key;
  // Only the first "{0}" is replaced; with no arg it is simply removed.
  if (auto p = s.find("{0}"); p != std::string::npos) s.replace(p, 3, arg);
  return s;
}

}  // namespace zel
