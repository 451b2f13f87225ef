#pragma once
/// Scenes by name and build index. A scene file is assets/scenes/<NAME>.json:
///   { "settings": { ... }, "roots": [ node, ... ] }
/// and the build list (names in index order) is assets/scenes/build.json. Scenes may also be
/// registered in code (tests, tools). Replacing loads unload every other scene except the
/// kept-alive one; additive loads keep them. Loads asked for during a frame happen at its end.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace zel {

class Engine;
class Scene;
class Node;

enum class LoadMode { Single, Additive };

/// Progress of an asynchronous load or unload.
struct SceneOperation {
  std::string name;
  LoadMode mode = LoadMode::Single;
  bool unload = false;
  /// 0..1; an activation held back by allowSceneActivation stops at 0.9.
  float progress = 0.0f;
  bool isDone = false;
  bool allowSceneActivation = true;
  /// Set when the load failed (isDone is then true as well).
  std::string error;
  Scene* scene = nullptr;
  int stage = 0;
};

class SceneManager {
 public:
  explicit SceneManager(Engine& engine);
  ~SceneManager();

  /// A scene built by code instead of a file (the builder fills the empty scene).
  void RegisterScene(const std::string& name, std::function<Result<void>(Engine&, Scene&)> builder);
  /// Names in build order (from build.json, plus registered scenes not listed there).
  const std::vector<std::string>& BuildList();
  int BuildIndexOf(const std::string& name);

  /// Loads now when called outside a frame, else at the end of the frame.
  void LoadScene(const std::string& name, LoadMode mode = LoadMode::Single);
  void LoadScene(int buildIndex, LoadMode mode = LoadMode::Single);
  /// Loads at once (never from inside a behaviour of a scene that a Single load unloads).
  Result<Scene*> LoadSceneNow(const std::string& name, LoadMode mode = LoadMode::Single);
  /// Spread over frames with progress; activation waits for allowSceneActivation.
  std::shared_ptr<SceneOperation> LoadSceneAsync(const std::string& name, LoadMode mode = LoadMode::Single);
  void UnloadScene(const std::string& name);
  std::shared_ptr<SceneOperation> UnloadSceneAsync(const std::string& name);

  Scene* ActiveScene() const { return active_; }
  /// The active scene, creating an empty "Untitled" one when none is loaded.
  Scene* ActiveOrDefault();
  bool SetActiveScene(Scene* s);
  Scene* GetScene(const std::string& name) const;
  size_t SceneCount() const { return scenes_.size(); }
  Scene* SceneAt(size_t i) const;
  /// Moves a root node into the scene that no load unloads.
  void KeepAlive(Node* root);
  /// Destroys every scene (engine shutdown).
  void UnloadAll();

  // Called by the engine loop.
  void ProcessAsync();
  void ProcessQueued();

 private:
  Result<void> Populate(Scene& s, const std::string& name);
  /// A builder or a scene file of that name.
  bool Exists(const std::string& name) const;
  /// The first loaded scene other than the kept-alive one (null: none).
  Scene* FirstLoaded() const;
  void UnloadNow(Scene* s);
  bool GetSceneIndex(Scene* s) const;
  Engine& engine_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* active_ = nullptr;
  Scene* keepAlive_ = nullptr;
  std::vector<std::string> buildList_;
  bool buildListRead_ = false;
  std::vector<std::pair<std::string, std::function<Result<void>(Engine&, Scene&)>>> builders_;
  std::vector<std::shared_ptr<SceneOperation>> ops_;
  std::vector<std::pair<std::string, LoadMode>> queuedLoads_;
  std::vector<std::string> queuedUnloads_;
};

}  // namespace zel
