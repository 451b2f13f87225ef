#pragma once
/// Assets: shared objects loaded once per engine by path (shared data records, meshes, clips,
/// textures). Paths are relative to the asset folders: the source tree's assets/ first, then
/// the build tree's generated/ (clips made at build time). ZELVARRA_ASSETS (a colon-separated
/// list) replaces both.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/Result.h"

namespace zel {

class Engine;

class Asset {
 public:
  virtual ~Asset() = default;
  /// Path it was loaded from ("" for assets made at run time).
  std::string assetPath;
};

class AssetStore {
 public:
  explicit AssetStore(Engine& engine);
  /// Search folders, first match wins.
  std::vector<std::string> roots;
  /// The first asset root holding the folder `path` ("" when none does).
  std::string ResolveFolder(const std::string& path) const;
  /// Full path of an existing file under the roots, or "" when none has it.
  std::string Resolve(const std::string& path) const;
  Result<std::string> ReadText(const std::string& path) const;

  template <class T>
  using Loader = std::function<Result<std::unique_ptr<T>>(Engine&, const std::string& path)>;

  template <class T>
  void RegisterLoader(Loader<T> fn) {
    loaders_[typeid(T)] = [fn](Engine& e, const std::string& p) -> Result<std::unique_ptr<Asset>> {
      auto r = fn(e, p);
      if (!r) return Error{r.error()};
      return std::unique_ptr<Asset>(std::move(r.value()));
    };
  }
  /// A loader every store falls back to when it has none of its own for T (modules install theirs
  /// from their Register<Module>Types(), so templates of any engine can reference their assets).
  template <class T>
  static void RegisterDefaultLoader(Loader<T> fn) {
    DefaultLoaders()[typeid(T)] = [fn](Engine& e, const std::string& p) -> Result<std::unique_ptr<Asset>> {
      auto r = fn(e, p);
      if (!r) return Error{r.error()};
      return std::unique_ptr<Asset>(std::move(r.value()));
    };
  }
  bool HasLoader(std::type_index t) const { return loaders_.count(t) > 0 || DefaultLoaders().count(t) > 0; }

  /// The cached asset, loading it through its registered loader on first use.
  template <class T>
  Result<T*> Load(const std::string& path) {
    if (T* t = Find<T>(path)) return t;
    auto it = loaders_.find(typeid(T));
    const AnyLoader* loader = it != loaders_.end() ? &it->second : nullptr;
    if (!loader) {
      auto d = DefaultLoaders().find(typeid(T));
      if (d != DefaultLoaders().end()) loader = &d->second;
    }
    if (!loader) return Error{"no loader for the asset type of '" + path + "'"};
    auto r = (*loader)(engine_, path);
    if (!r) return Error{r.error()};
    return static_cast<T*>(Add(typeid(T), path, std::move(r.value())));
  }
  template <class T>
  T* Find(const std::string& path) const {
    auto it = cache_.find({typeid(T), path});
    return it != cache_.end() ? static_cast<T*>(it->second.get()) : nullptr;
  }
  /// Stores an asset made elsewhere under `path` (replacing any earlier one).
  template <class T>
  T* Add(const std::string& path, std::unique_ptr<T> a) {
    return static_cast<T*>(Add(typeid(T), path, std::unique_ptr<Asset>(std::move(a))));
  }
  Asset* Add(std::type_index t, const std::string& path, std::unique_ptr<Asset> a);
  void Clear() { cache_.clear(); }

 private:
  using AnyLoader = std::function<Result<std::unique_ptr<Asset>>(Engine&, const std::string&)>;
  static std::map<std::type_index, AnyLoader>& DefaultLoaders() {
    static std::map<std::type_index, AnyLoader> table;
    return table;
  }
  Engine& engine_;
  std::map<std::type_index, std::function<Result<std::unique_ptr<Asset>>(Engine&, const std::string&)>> loaders_;
  std::map<std::pair<std::type_index, std::string>, std::unique_ptr<Asset>> cache_;
};

}  // namespace zel
