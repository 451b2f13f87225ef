/*
 * Turns relative asset paths into files by trying the root folders in order, and keeps loaded
 * assets in a cache that owns them. ReadText finds its file through Resolve; Load in the header
 * passes each new asset to Add.
 */
#include "platform/core/AssetStore.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zel {

AssetStore::AssetStore(Engine& engine) : engine_(engine) {
  if (const char* env = std::getenv("ZELVARRA_ASSETS"); env && *env) {
    std::stringstream ss(env);
    std::string item;
    // Empty items are skipped, so "a::b" gives the roots a and b.
    while (std::getline(ss, item, ':'))
      if (!item.empty()) roots.push_back(item);
  } else {
    roots = {ZEL_ASSET_DIR, ZEL_GENERATED_DIR};
  }
}

std::string AssetStore::ResolveFolder(const std::string& path) const {
  namespace fs = std::filesystem;
  if (path.empty()) return "";
  std::error_code ec;
  if (fs::path(path).is_absolute()) return fs::is_directory(path, ec) ? path : "";
  for (auto& r : roots) {
    fs::path p = fs::path(r) / path;
    if (fs::is_directory(p, ec)) return p.string();
  }
  return "";
}

std::string AssetStore::Resolve(const std::string& path) const {
  namespace fs = std::filesystem;
  if (path.empty()) return "";
  if (fs::path(path).is_absolute()) return fs::exists(path) ? path : "";
  for (auto& r : roots) {
    fs::path p = fs::path(r) / path;
    std::error_code ec;
    // A folder of that name does not match, so the search goes on to the next root.
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return "";
}

Result<std::string> AssetStore::ReadText(const std::string& path) const {
  std::string full = Resolve(path);
  if (full.empty()) return Error{"file not found: " + path};
  std::ifstream in(full, std::ios::binary);
  if (!in) return Error{"cannot read " + path};
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

Asset* AssetStore::Add(std::type_index t, const std::string& path, std::unique_ptr<Asset> a) {
  a->assetPath = path;
  // The type is part of the key, so one path can hold assets of several types. Replacing an entry
  // destroys the old asset and leaves earlier pointers to it dangling.
  auto& slot = cache_[{t, path}];
  slot = std::move(a);
  return slot.get();
}

}  // namespace zel
