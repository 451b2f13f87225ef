/*
 * Owns the scenes and carries out loading, switching and unloading. Plain requests made during a
 * frame are queued until ProcessQueued, others run at once, and asynchronous ones advance one step
 * per ProcessAsync call. Loads go through LoadSceneNow and unloads through UnloadNow, which keep
 * scenes_, active_ and keepAlive_ consistent. The keepAlive_ scene holds roots that must outlast a
 * Single load.
 */
#include "platform/core/SceneManager.h"

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"

namespace zel {
using json = nlohmann::json;

SceneManager::SceneManager(Engine& engine) : engine_(engine) {}
SceneManager::~SceneManager() { UnloadAll(); }

void SceneManager::RegisterScene(const std::string& name, std::function<Result<void>(Engine&, Scene&)> builder) {
  for (auto& [n, b] : builders_)
    if (n == name) {
      b = std::move(builder);
      return;
    }
  builders_.emplace_back(name, std::move(builder));
  // A new name makes the next BuildList call rebuild the list. Replacing a builder leaves the
  // names, and so the indices, as they are.
  buildListRead_ = false;
}

const std::vector<std::string>& SceneManager::BuildList() {
  if (buildListRead_) return buildList_;
  buildListRead_ = true;
  buildList_.clear();
  if (auto text = engine_.assets().ReadText("scenes/build.json")) {
    json j = json::parse(text.value(), nullptr, false);
    if (j.is_array())
      for (auto& n : j)
        if (n.is_string()) buildList_.push_back(n.get<std::string>());
  }
  // Names from the file come first, then registered builders not listed there: file A, B with
  // builders B, C gives A, B, C, so C has index 2. Without a readable array only the builders
  // remain.
  for (auto& [n, b] : builders_)
    if (std::find(buildList_.begin(), buildList_.end(), n) == buildList_.end()) buildList_.push_back(n);
  return buildList_;
}

int SceneManager::BuildIndexOf(const std::string& name) {
  auto& list = BuildList();
  auto it = std::find(list.begin(), list.end(), name);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void SceneManager::LoadScene(const std::string& name, LoadMode mode) {
  // A load can destroy whole scenes, so during a frame it waits for ProcessQueued.
  if (engine_.InFrame()) {
    queuedLoads_.emplace_back(name, mode);
    return;
  }
  if (auto r = LoadSceneNow(name, mode); !r) Log::Error(r.error());
}

void SceneManager::LoadScene(int buildIndex, LoadMode mode) {
  auto& list = BuildList();
  if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) {
    Log::Error("scene index " + std::to_string(buildIndex) + " is not in the build list");
    return;
  }
  LoadScene(list[buildIndex], mode);
}

Result<void> SceneManager::Populate(Scene& s, const std::string& name) {
  // A registered builder wins over a scene file of the same name.
  for (auto& [n, b] : builders_)
    if (n == name) return b(engine_, s);
  std::string file = "scenes/" + name + ".json";
  auto text = engine_.assets().ReadText(file);
  if (!text) return Error{"scene '" + name + "' not found (" + file + ")"};
  // The flags turn parse exceptions off, giving a discarded value instead, and allow comments in
  // the file.
  json j = json::parse(text.value(), nullptr, false, true);
  if (j.is_discarded() || !j.is_object()) return Error{file + ": not a valid JSON object"};
  // Rejecting unknown members makes a misspelt "root" an error instead of an empty scene.
  for (auto& [k, v] : j.items())
    if (k != "settings" && k != "roots") return Error{file + ": unknown member '" + k + "'"};
  s.settings = j.value("settings", json::object());
  auto made = TemplateLoader(engine_).InstantiateRoots(j.value("roots", json::array()), file, &s);
  if (!made) return Error{made.error()};
  return {};
}

bool SceneManager::Exists(const std::string& name) const {
  for (auto& [n, b] : builders_)
    if (n == name) return true;
  return !engine_.assets().Resolve("scenes/" + name + ".json").empty();
}

// Goes by load order and does not look at loaded_, so a scene still being built can be returned.
Scene* SceneManager::FirstLoaded() const {
  for (auto& s : scenes_)
    if (s.get() != keepAlive_) return s.get();
  return nullptr;
}

Result<Scene*> SceneManager::LoadSceneNow(const std::string& name, LoadMode mode) {
  // A scene that is not there unloads nothing.
  if (!Exists(name)) return Error{"scene '" + name + "' not found (scenes/" + name + ".json)"};
  if (mode == LoadMode::Single) {
    // Collected first because UnloadNow erases from scenes_, which would break a loop over it.
    std::vector<Scene*> old;
    for (auto& s : scenes_)
      if (s.get() != keepAlive_) old.push_back(s.get());
    for (Scene* s : old) UnloadNow(s);
  }
  auto scene = std::make_unique<Scene>(engine_, name, BuildIndexOf(name));
  Scene* raw = scene.get();
  scenes_.push_back(std::move(scene));
  // New objects made while the scene builds belong to it.
  Scene* prevActive = active_;
  active_ = raw;
  auto r = Populate(*raw, name);
  if (!r) {
    // Also destroys whatever Populate had built before it failed. The previous scene is then
    // looked up in scenes_ again, since it may be gone by now.
    UnloadNow(raw);
    // Never the kept-alive scene: what a later load creates would survive every scene change.
    active_ = prevActive && GetSceneIndex(prevActive) && prevActive != keepAlive_ ? prevActive : FirstLoaded();
    return Error{r.error()};
  }
  raw->loaded_ = true;
  // An additive load gives the active role back and keeps it only if no scene was active before.
  // After a Single load the new scene stays active.
  if (mode == LoadMode::Additive && prevActive) active_ = prevActive;
  return raw;
}

// Compares addresses without dereferencing `s`, so it may be asked about a scene that has been
// freed.
bool SceneManager::GetSceneIndex(Scene* s) const {
  for (auto& p : scenes_)
    if (p.get() == s) return true;
  return false;
}

// Only records the request. The operation is shared, so the caller can still read its progress,
// error and scene after ops_ has dropped it.
std::shared_ptr<SceneOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadMode mode) {
  auto op = std::make_shared<SceneOperation>();
  op->name = name;
  op->mode = mode;
  ops_.push_back(op);
  return op;
}

void SceneManager::UnloadScene(const std::string& name) {
  if (engine_.InFrame()) {
    // The name is looked up when the queue is processed, whereas UnloadSceneAsync fixes the scene
    // at the time of the request.
    queuedUnloads_.push_back(name);
    return;
  }
  if (Scene* s = GetScene(name)) UnloadNow(s);
}

std::shared_ptr<SceneOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
  auto op = std::make_shared<SceneOperation>();
  op->name = name;
  op->unload = true;
  // The scene loaded now, not a later one of the same name.
  op->scene = GetScene(name);
  ops_.push_back(op);
  return op;
}

void SceneManager::UnloadNow(Scene* s) {
  if (!s) return;
  // A pending unload of this scene has nothing left to do (its address may be reused).
  for (auto& op : ops_)
    if (op->unload && op->scene == s) op->scene = nullptr;
  // Runs while the scene is still in scenes_, so destroy callbacks can find it there. The index is
  // searched for afterwards because callbacks may change the list.
  s->DestroyAll();
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].get() == s) {
      // Holds the scene until the end of this block, so active_ and keepAlive_ are cleared before
      // it is freed.
      auto mine = std::move(scenes_[i]);
      scenes_.erase(scenes_.begin() + i);
      if (active_ == s) active_ = nullptr;
      if (keepAlive_ == s) keepAlive_ = nullptr;
      break;
    }
  if (!active_) active_ = FirstLoaded();
}

Scene* SceneManager::ActiveOrDefault() {
  if (active_) return active_;
  auto scene = std::make_unique<Scene>(engine_, "Untitled", -1);
  scene->loaded_ = true;
  active_ = scene.get();
  scenes_.push_back(std::move(scene));
  return active_;
}

bool SceneManager::SetActiveScene(Scene* s) {
  // A scene gets loaded_ only after Populate succeeds, so one still being built is refused.
  if (!s || !GetSceneIndex(s) || !s->isLoaded()) return false;
  active_ = s;
  return true;
}

Scene* SceneManager::GetScene(const std::string& name) const {
  for (auto& s : scenes_)
    if (s->name() == name) return s.get();
  return nullptr;
}

Scene* SceneManager::SceneAt(size_t i) const { return i < scenes_.size() ? scenes_[i].get() : nullptr; }

// Accepts roots only; the holding scene is made on first use. Ownership of the whole subtree moves
// there, out of reach of Single loads, though UnloadAll still destroys it.
void SceneManager::KeepAlive(Node* root) {
  if (!root || root->parent()) return;
  if (!keepAlive_) {
    auto scene = std::make_unique<Scene>(engine_, "KeepAlive", -1);
    scene->loaded_ = true;
    keepAlive_ = scene.get();
    scenes_.push_back(std::move(scene));
  }
  if (root->scene() == keepAlive_) return;
  auto mine = root->scene()->TakeRoot(root);
  if (mine) keepAlive_->AddRoot(std::move(mine));
}

void SceneManager::UnloadAll() {
  while (!scenes_.empty()) UnloadNow(scenes_.back().get());
  active_ = nullptr;
}

void SceneManager::ProcessAsync() {
  // Works on a copy because loading and unloading can run code that adds operations. Those wait
  // for the next call.
  auto ops = ops_;
  for (auto& op : ops) {
    if (op->isDone) continue;
    if (op->unload) {
      // An unload takes two calls: the first reports 0.5, the second unloads. If the scene has
      // gone in the meantime, the operation still completes.
      if (op->stage++ == 0) {
        op->progress = 0.5f;
        continue;
      }
      if (op->scene && GetSceneIndex(op->scene)) UnloadNow(op->scene);
      op->scene = nullptr;
      op->progress = 1.0f;
      op->isDone = true;
      continue;
    }
    switch (op->stage) {
      case 0:  // read the file ahead, so a missing scene fails early
        op->progress = 0.3f;
        op->stage = 1;
        break;
      case 1:
        op->progress = 0.9f;
        // A load takes at least three calls: 0.3, then 0.9, then LoadSceneNow. While
        // allowSceneActivation is false it stays at 0.9.
        if (op->allowSceneActivation) op->stage = 2;
        break;
      default: {
        auto r = LoadSceneNow(op->name, op->mode);
        // A failed load also ends with isDone and progress 1, so callers must check error to tell
        // the two apart.
        if (!r) {
          op->error = r.error();
          Log::Error(r.error());
        } else {
          op->scene = r.value();
        }
        op->progress = 1.0f;
        op->isDone = true;
        break;
      }
    }
  }
  std::erase_if(ops_, [](auto& op) { return op->isDone; });
}

void SceneManager::ProcessQueued() {
  // Both lists are moved out before use, so requests queued meanwhile wait for the next call.
  // Unloads go first whatever the request order: unloading A and loading A in one frame ends with
  // a fresh A.
  auto unloads = std::move(queuedUnloads_);
  queuedUnloads_.clear();
  for (auto& n : unloads)
    if (Scene* s = GetScene(n)) UnloadNow(s);
  auto loads = std::move(queuedLoads_);
  queuedLoads_.clear();
  for (auto& [n, m] : loads)
    if (auto r = LoadSceneNow(n, m); !r) Log::Error(r.error());
}

}  // namespace zel
