#include "Scripts/SkinGen/CustomSkinFile.h"

#include <vector>

#include "platform/device/DataFolder.h"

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

}  // namespace Zelvarra::CustomSkinFile
