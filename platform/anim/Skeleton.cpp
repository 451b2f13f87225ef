/*
 * Stores the inverse of each bone's transform relative to this node, then multiplies the current
 * relative transforms by those inverses to get skinning matrices. An index means the same bone in
 * bones, inverseBind_ and the output, so reordering the bones calls for a new CaptureBindPose.
 */
#include "platform/anim/Skeleton.h"

#include "platform/core/Node.h"

namespace zel {

namespace {
void Collect(Node* n, std::vector<Node*>& out) {
  for (size_t i = 0; i < n->ChildCount(); ++i) {
    out.push_back(n->Child(i));
    Collect(n->Child(i), out);
  }
}
}  // namespace

void Skeleton::OnCreate() {
  if (bones.empty()) Collect(node(), bones);
  CaptureBindPose();
}

void Skeleton::CaptureBindPose() {
  const Mat4 toLocal = node()->WorldToLocal();
  inverseBind_.resize(bones.size());
  for (size_t i = 0; i < bones.size(); ++i)
    inverseBind_[i] = bones[i] ? glm::inverse(toLocal * bones[i]->LocalToWorld()) : Mat4(1.0f);
}

Node* Skeleton::Bone(std::string_view name) const {
  for (Node* b : bones)
    if (b && b->name == name) return b;
  return nullptr;
}

int Skeleton::BoneIndex(const Node* bone) const {
  for (size_t i = 0; i < bones.size(); ++i)
    if (bones[i] == bone) return static_cast<int>(i);
  return -1;
}

void Skeleton::SkinMatrices(std::vector<Mat4>& out) const {
  const Mat4 toLocal = node()->WorldToLocal();
  out.resize(bones.size());
  // Null bones, and bones appended since the last capture, get the identity.
  for (size_t i = 0; i < bones.size(); ++i)
    out[i] = bones[i] && i < inverseBind_.size() ? toLocal * bones[i]->LocalToWorld() * inverseBind_[i] : Mat4(1.0f);
}

}  // namespace zel
