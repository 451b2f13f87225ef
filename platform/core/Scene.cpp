#include "platform/core/Scene.h"

#include "platform/core/Engine.h"
#include "platform/core/Node.h"

namespace zel {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(engine), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() { DestroyAll(); }

std::vector<Node*> Scene::RootNodes() const {
  std::vector<Node*> out;
  for (auto& r : roots_)
    if (!r->IsDestroying()) out.push_back(r.get());
  return out;
}

Node* Scene::Find(const std::string& path) const {
  size_t slash = path.find('/');
  std::string first = path.substr(0, slash);
  for (auto& r : roots_)
    if (r->name == first && !r->IsDestroying())
      return slash == std::string::npos ? r.get() : r->Find(path.substr(slash + 1));
  return nullptr;
}

int Scene::IndexOfRoot(const Node* n) const {
  for (size_t i = 0; i < roots_.size(); ++i)
    if (roots_[i].get() == n) return static_cast<int>(i);
  return -1;
}

void Scene::AddRoot(std::unique_ptr<Node> n) {
  n->SetSceneRecursive(this);
  n->parent_ = nullptr;
  roots_.push_back(std::move(n));
}

std::unique_ptr<Node> Scene::TakeRoot(Node* n) {
  for (size_t i = 0; i < roots_.size(); ++i)
    if (roots_[i].get() == n) {
      auto mine = std::move(roots_[i]);
      roots_.erase(roots_.begin() + i);
      return mine;
    }
  return nullptr;
}

void Scene::DestroyAll() {
  // Callbacks first for every root, then free: OnDestroy may still look at other roots.
  auto roots = RootNodes();
  // A root's OnDestroy may destroy another root (a ragdoll cut loose from its bike): skip the
  // ones already gone.
  for (Node* r : roots)
    if (IndexOfRoot(r) >= 0) engine_.DestroyImmediate(r);
  roots_.clear();
  loaded_ = false;
}

}  // namespace zel
