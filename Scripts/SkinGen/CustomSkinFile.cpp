/*
 * Finds, reads and decodes the composed rider texture, and tells from the stored choices whether
 * it is wanted. LoadWorn asks Worn first and then goes through PathIn and Load, which hands back
 * the first error met. The raw bytes can be had from ReadBytes without decoding.
 */
#include "Scripts/SkinGen/CustomSkinFile.h"

#include <vector>

#include "Scripts/SaveGame/SettingKeys.h"
#include "platform/device/DataFolder.h"
#include "platform/device/SettingsStore.h"

namespace Zelvarra::CustomSkinFile {

std::string PathIn(const std::string& dataFolder) { return dataFolder + kName; }

zel::Result<std::string> ReadBytes(const std::string& path) { return zel::ReadWholeFile(path, kMaxBytes); }

zel::Result<std::unique_ptr<zel::Texture>> Decode(const std::string& bytes) {
  return zel::Texture::Decode(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

zel::Result<std::unique_ptr<zel::Texture>> Load(const std::string& path) {
  auto bytes = ReadBytes(path);
  if (!bytes) return zel::Error{bytes.error()};
  return Decode(bytes.value());
}

bool Worn(zel::SettingsStore& store) {
  // Shirt and helmet use -1 for none, because 0 is the first entry of a list; the gloves use 0 for
  // off.
  return store.GetInt(SettingKeys::kCurrentShirt, -1) != -1 || store.GetInt(SettingKeys::kCurrentHelmet, -1) != -1 ||
         store.GetInt(SettingKeys::kGloves, 0) != 0;
}

zel::Result<std::unique_ptr<zel::Texture>> LoadWorn(zel::SettingsStore& store, const std::string& dataFolder) {
  // Success with a null pointer means nothing is worn, so callers test the result first and the
  // pointer after it.
  if (!Worn(store)) return std::unique_ptr<zel::Texture>();
  if (dataFolder.empty()) return zel::Error{"sem pasta de dados"};
  return Load(PathIn(dataFolder));
}

}  // namespace Zelvarra::CustomSkinFile
