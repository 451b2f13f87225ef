/*
 * Keeps the node tree: ownership, local and world transforms, and active state. World transforms
 * are computed on demand: setters store local values and MarkDirty flags the subtree, and readers
 * call UpdateWorld, which brings the ancestors up to date before this node. That relies on one
 * invariant, that the descendants of a dirty node are dirty too. Active state works the other way
 * and is pushed down at once by RefreshActive, after which the engine hears about the top node
 * only. Moving a node passes its unique_ptr from the old owner, a parent or a scene, to the new
 * one.
 */
#include "platform/core/Node.h"

#include <cassert>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace zel {

Node::Node(Engine& engine, std::string n) : name(std::move(n)), engine_(&engine) {}

Node::~Node() = default;

// Linear search in the owner's list. A node with neither parent nor scene gets 0.
int Node::SiblingIndex() const {
  if (parent_) {
    for (size_t i = 0; i < parent_->children_.size(); ++i)
      if (parent_->children_[i].get() == this) return static_cast<int>(i);
  } else if (scene_) {
    return scene_->IndexOfRoot(this);
  }
  return 0;
}

void Node::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& v = parent_->children_;
  int cur = SiblingIndex();
  auto mine = std::move(v[cur]);
  v.erase(v.begin() + cur);
  // Clamped against the list without this node, so the last slot is size() after the erase. With
  // A, B, C, moving A to 2 leaves B, C and inserts at 2, giving B, C, A.
  index = std::clamp(index, 0, static_cast<int>(v.size()));
  v.insert(v.begin() + index, std::move(mine));
}

Node* Node::CreateChild(std::string childName) { return engine_->CreateNode(std::move(childName), this); }

// Hands ownership to the caller, so dropping the result destroys this node. scene_ keeps its old
// value, which SetParent compares with the target scene afterwards.
std::unique_ptr<Node> Node::Detach() {
  if (parent_) {
    auto& v = parent_->children_;
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i].get() == this) {
        auto mine = std::move(v[i]);
        v.erase(v.begin() + i);
        parent_ = nullptr;
        return mine;
      }
  } else if (scene_) {
    return scene_->TakeRoot(this);
  }
  return nullptr;
}

void Node::SetSceneRecursive(Scene* s) {
  scene_ = s;
  for (auto& c : children_) c->SetSceneRecursive(s);
}

void Node::SetParent(Node* newParent, bool keepWorld) {
  if (newParent == parent_) return;
  assert(!newParent || !newParent->IsChildOf(this));
  Vec3 wp;
  Quat wr;
  Vec3 ws;
  if (keepWorld) {
    // Read before Detach, while the old ancestors still define the world pose.
    wp = Position();
    wr = Rotation();
    ws = LossyScale();
  }
  Scene* targetScene = newParent ? newParent->scene_ : scene_;
  auto mine = Detach();
  assert(mine);
  if (newParent) {
    newParent->children_.push_back(std::move(mine));
    parent_ = newParent;
  } else if (targetScene) {
    targetScene->AddRoot(std::move(mine));
  }
  // Every descendant stores its own scene pointer, so a move to another scene has to walk the
  // subtree.
  if (targetScene != scene_) SetSceneRecursive(targetScene);
  if (keepWorld) {
    Quat prot = parent_ ? parent_->Rotation() : Quat(1, 0, 0, 0);
    Vec3 pscale = parent_ ? parent_->LossyScale() : Vec3(1.0f);
    localRot_ = glm::normalize(glm::inverse(prot) * wr);
    localPos_ = parent_ ? parent_->InverseTransformPoint(wp) : wp;
    // The divisor is kept off zero and the sign is put back by multiplying: world scale 2 under
    // parent scale -4 gives 2 / 4 * -1 = -0.5. A zero parent scale gives a local scale of 0.
    localScale_ = ws / glm::max(glm::abs(pscale), Vec3(1e-8f)) * glm::sign(pscale);
  }
  MarkDirty();
  bool before = activeInHierarchy_;
  // A root counts as having an active parent. The whole subtree is refreshed before the engine is
  // told, and only if the result differs.
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
  if (before != activeInHierarchy_) engine_->OnActiveChanged(this);
}

Node* Node::Find(std::string_view path) const {
  const Node* cur = this;
  size_t start = 0;
  // `<=` lets an empty path, or the empty piece after a trailing slash, run one pass that changes
  // nothing. "../b/" goes to the parent, then to its child b, and stays there. ".." above a root
  // gives null and ends the loop.
  while (cur && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view seg = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (seg == "..") {
      cur = cur->parent_;
    } else if (!seg.empty() && seg != ".") {
      const Node* next = nullptr;
      for (auto& c : cur->children_)
        if (c->name == seg && !c->pendingDestroy_) {
          next = c.get();
          break;
        }
      cur = next;
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return const_cast<Node*>(cur);
}

Node* Node::FindDeep(std::string_view childName) {
  if (name == childName) return this;
  for (auto& c : children_)
    if (Node* f = c->FindDeep(childName)) return f;
  return nullptr;
}

// Starts at the node itself, so the assert in SetParent also rejects making a node its own parent.
bool Node::IsChildOf(const Node* other) const {
  for (const Node* n = this; n; n = n->parent_)
    if (n == other) return true;
  return false;
}

std::string Node::Path() const { return parent_ ? parent_->Path() + "/" + name : name; }

void Node::MarkDirty() {
  if (dirty_) return;  // descendants of a dirty node are dirty already
  dirty_ = true;
  for (auto& c : children_) c->MarkDirty();
}

void Node::UpdateWorld() const {
  if (!dirty_) return;
  Mat4 local = TRS(localPos_, localRot_, localScale_);
  if (parent_) {
    parent_->UpdateWorld();
    world_ = parent_->world_ * local;
    // Rotation is carried as its own quaternion because world_ has scale mixed in. Normalising
    // keeps rounding errors from building up along the chain.
    worldRot_ = glm::normalize(parent_->worldRot_ * localRot_);
  } else {
    world_ = local;
    worldRot_ = localRot_;
  }
  dirty_ = false;
  ++version_;
}

unsigned Node::TransformVersion() const {
  // version_ moves only when the matrix is recomputed, so pending changes must be applied first.
  // Several changes between two reads count as one step.
  UpdateWorld();
  return version_;
}

void Node::SetLocalPosition(const Vec3& p) {
  localPos_ = p;
  // MarkDirty stops at a dirty node; clearing the flag first makes it reach the children in every
  // case. The rotation and scale setters do the same.
  dirty_ = false;
  MarkDirty();
}
void Node::SetLocalRotation(const Quat& q) {
  localRot_ = glm::normalize(q);
  dirty_ = false;
  MarkDirty();
}
void Node::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  dirty_ = false;
  MarkDirty();
}

Vec3 Node::Position() const {
  UpdateWorld();
  return Vec3(world_[3]);
}
Quat Node::Rotation() const {
  UpdateWorld();
  return worldRot_;
}
Vec3 Node::LossyScale() const {
  Vec3 s = localScale_;
  for (const Node* n = parent_; n; n = n->parent_) s *= n->localScale_;
  return s;
}
const Mat4& Node::LocalToWorld() const {
  UpdateWorld();
  return world_;
}
Mat4 Node::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

void Node::SetPosition(const Vec3& p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}
void Node::SetRotation(const Quat& q) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * q : q);
}
void Node::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  SetPosition(p);
  SetRotation(q);
}

// w = 1 applies the translation to points, while w = 0 in the vector versions leaves it out.
Vec3 Node::TransformPoint(const Vec3& p) const { return Vec3(LocalToWorld() * Vec4(p, 1.0f)); }
Vec3 Node::InverseTransformPoint(const Vec3& p) const { return Vec3(WorldToLocal() * Vec4(p, 1.0f)); }
Vec3 Node::TransformVector(const Vec3& v) const { return Vec3(LocalToWorld() * Vec4(v, 0.0f)); }
Vec3 Node::InverseTransformVector(const Vec3& v) const { return Vec3(WorldToLocal() * Vec4(v, 0.0f)); }

void Node::Rotate(const Vec3& e, bool selfSpace) {
  Quat q = Euler(e);
  // Multiplying on the right of the local rotation turns about the node's own axes; on the left of
  // the world rotation, about the world axes.
  if (selfSpace)
    SetLocalRotation(localRot_ * q);
  else
    SetRotation(q * Rotation());
}

void Node::RotateAround(const Vec3& axis, float deg, bool selfSpace) {
  Quat q = AngleAxis(deg, axis);
  if (selfSpace)
    SetLocalRotation(localRot_ * q);
  else
    SetRotation(q * Rotation());
}

void Node::SetActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  bool before = activeInHierarchy_;
  // Under an inactive parent only activeSelf_ changes, so the engine is not told. The stored flag
  // takes effect when the parent becomes active.
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
  if (before != activeInHierarchy_) engine_->OnActiveChanged(this);
}

void Node::RefreshActive(bool parentActive) {
  bool now = parentActive && activeSelf_;
  // Children depend on this node only through activeInHierarchy_, so an unchanged value ends the
  // walk here.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  for (auto& c : children_) c->RefreshActive(now);
}

Component* Node::AttachComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // The component has its node and is in the list before the engine is told of it.
  raw->node_ = this;
  components_.push_back(std::move(c));
  engine_->OnComponentAttached(raw);
  return raw;
}

}  // namespace zel
