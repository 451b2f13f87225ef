#pragma once
// The composed rider texture on disk ("customSkin" in the data folder): written by the skin
// editor, put on the rider in the ride, and sent as bytes to the other players.
#include <memory>
#include <string>

#include "platform/core/Result.h"
#include "platform/render/Texture.h"

namespace zel {
class SettingsStore;
}

namespace Zelvarra::CustomSkinFile {

/// The file's name inside the data folder.
inline constexpr const char* kName = "customSkin";
/// Side of the composed texture, pixels.
inline constexpr int kSize = 1024;
/// Largest file read, bytes (a 1024 x 1024 RGB PNG is at most about 3 MiB).
inline constexpr size_t kMaxBytes = 16u << 20;

/// The path of the file in `dataFolder` (which ends in '/').
std::string PathIn(const std::string& dataFolder);
/// The file's bytes; fails when it is missing, unreadable or over kMaxBytes.
zel::Result<std::string> ReadBytes(const std::string& path);
/// The bytes decoded into a texture; fails on anything that is not an image the loader accepts.
zel::Result<std::unique_ptr<zel::Texture>> Decode(const std::string& bytes);
/// ReadBytes then Decode.
zel::Result<std::unique_ptr<zel::Texture>> Load(const std::string& path);
/// True when the stored choices put the file on the rider: a shirt, a helmet or the gloves.
bool Worn(zel::SettingsStore& store);
/// The skin the rider wears in the ride, read from `dataFolder`: null when nothing is chosen
/// (the stock texture), an error when the file is needed and missing, damaged or there is no
/// data folder.
zel::Result<std::unique_ptr<zel::Texture>> LoadWorn(zel::SettingsStore& store, const std::string& dataFolder);

}  // namespace Zelvarra::CustomSkinFile
