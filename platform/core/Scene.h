#pragma once
/// A scene: a named set of root nodes, loaded from assets/scenes/<name>.json or built in code.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zel {

class Node;
class Engine;

class Scene {
 public:
  Scene(Engine& engine, std::string name, int buildIndex);
  ~Scene();
  const std::string& name() const { return name_; }
  /// Position in the build list, -1 for scenes outside it.
  int buildIndex() const { return buildIndex_; }
  bool isLoaded() const { return loaded_; }
  size_t RootCount() const { return roots_.size(); }
  Node* Root(size_t i) const { return roots_[i].get(); }
  std::vector<Node*> RootNodes() const;
  /// First root with this name, or a path below the roots ("Canvas/Panel").
  Node* Find(const std::string& path) const;
  /// The scene file's "settings" object (lighting, fog, sky, ...), empty when none.
  nlohmann::json settings;

  int IndexOfRoot(const Node* n) const;
  void AddRoot(std::unique_ptr<Node> n);
  std::unique_ptr<Node> TakeRoot(Node* n);

 private:
  friend class SceneManager;
  void DestroyAll();
  Engine& engine_;
  std::string name_;
  int buildIndex_;
  bool loaded_ = false;
  std::vector<std::unique_ptr<Node>> roots_;
};

}  // namespace zel
