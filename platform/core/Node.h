#pragma once
/// A node: a named transform in a hierarchy with a layer, an active flag and components.
/// Nodes are owned by their parent (or by their scene when they are roots) and are destroyed
/// through Engine::Destroy, which takes effect at the end of the frame.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Tracked.h"

namespace zel {

class Engine;
class Scene;

class Node : public Tracked {
 public:
  Node(Engine& engine, std::string name);
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  /// Name used by Find and template paths.
  std::string name;
  /// Layer 0..31, used by ray and collision masks.
  int layer = 0;

  Engine& engine() const { return *engine_; }
  Scene* scene() const { return scene_; }
  Node* parent() const { return parent_; }
  size_t ChildCount() const { return children_.size(); }
  Node* Child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  /// Index among its siblings.
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  /// Creates an empty child node.
  Node* CreateChild(std::string childName);
  /// Moves this node under `newParent` (null: a root of its scene). keepWorld keeps the world pose.
  void SetParent(Node* newParent, bool keepWorld = true);
  /// Child path "a/b/c" below this node ("" or "." is this node, ".." the parent).
  Node* Find(std::string_view path) const;
  /// First descendant (depth first, this node included) with this name.
  Node* FindDeep(std::string_view childName);
  /// True when `other` is this node or one of its ancestors.
  bool IsChildOf(const Node* other) const;
  /// Path from the scene root, for messages.
  std::string Path() const;

  // Transform. Positions in metres, rotations as unit quaternions.
  const Vec3& LocalPosition() const { return localPos_; }
  const Quat& LocalRotation() const { return localRot_; }
  const Vec3& LocalScale() const { return localScale_; }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalScale(const Vec3& s);
  /// Local rotation as Euler angles in degrees.
  Vec3 LocalEulerAngles() const { return EulerAngles(localRot_); }
  void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(Euler(e)); }
  Vec3 Position() const;
  Quat Rotation() const;
  Vec3 EulerAnglesWorld() const { return EulerAngles(Rotation()); }
  /// Product of the scales up the hierarchy (exact for unrotated scale).
  Vec3 LossyScale() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  void SetPositionAndRotation(const Vec3& p, const Quat& q);
  Vec3 Right() const { return Rotation() * kRight; }
  Vec3 Up() const { return Rotation() * kUp; }
  Vec3 Forward() const { return Rotation() * kForward; }
  const Mat4& LocalToWorld() const;
  Mat4 WorldToLocal() const;
  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  /// Rotation only.
  Vec3 TransformDirection(const Vec3& d) const { return Rotation() * d; }
  Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(Rotation()) * d; }
  /// Rotation and scale.
  Vec3 TransformVector(const Vec3& v) const;
  Vec3 InverseTransformVector(const Vec3& v) const;
  /// Turns by Euler angles in degrees about the node's own axes (selfSpace) or world axes.
  void Rotate(const Vec3& eulerDeg, bool selfSpace = true);
  /// Turns by `deg` degrees about `axis` given in the node's own space (selfSpace) or world space.
  void RotateAround(const Vec3& axis, float deg, bool selfSpace = true);
  /// Changes each time this node's world pose may have changed (its own or an ancestor's).
  unsigned TransformVersion() const;

  // Activation.
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);

  // Components.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
  }
  /// Attaches an already made component (templates use this).
  Component* AttachComponent(std::unique_ptr<Component> c);
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
    return out;
  }
  /// This node first, then descendants depth first; inactive nodes skipped unless asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  /// This node first, then its ancestors.
  template <class T>
  T* GetComponentInParent() const {
    for (const Node* n = this; n; n = n->parent_)
      if (auto* t = n->GetComponent<T>()) return t;
    return nullptr;
  }
  size_t ComponentCount() const { return components_.size(); }
  Component* ComponentAt(size_t i) const { return components_[i].get(); }

  /// True once destruction has been requested.
  bool IsDestroying() const { return pendingDestroy_; }

 private:
  friend class Engine;
  friend class Scene;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
    for (auto& ch : children_) ch->CollectInChildren<T>(out, includeInactive);
  }
  void MarkDirty();
  void UpdateWorld() const;
  void RefreshActive(bool parentActive);
  void SetSceneRecursive(Scene* s);
  std::unique_ptr<Node> Detach();

  Engine* engine_;
  Scene* scene_ = nullptr;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 localPos_{0.0f};
  Quat localRot_{1, 0, 0, 0};
  Vec3 localScale_{1.0f};
  mutable Mat4 world_{1.0f};
  mutable Quat worldRot_{1, 0, 0, 0};
  mutable bool dirty_ = true;
  mutable unsigned version_ = 1;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool pendingDestroy_ = false;
};

}  // namespace zel
