#pragma once
/// The player-facing texts of the house adverts and the consent form, in the device's language
/// (Portuguese on a Portuguese system, English otherwise), from an authored JSON file:
///   { "en": { "key": "text", ... }, "pt": { ... } }
#include <map>
#include <string>

namespace zel {

class Engine;

class HouseTexts {
 public:
  /// Reads `path` from the assets; missing texts read as their key.
  static HouseTexts Load(Engine& engine, const std::string& path);
  /// The text of `key`, with "{0}" replaced by `arg` when given.
  std::string Get(const std::string& key, const std::string& arg = "") const;

 private:
  std::map<std::string, std::string> texts_;
};

}  // namespace zel
