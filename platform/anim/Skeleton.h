#pragma once
/// A skeleton: an ordered list of bone nodes below the node it sits on, with their bind poses,
/// for skinned meshes and for code that looks bones up by name. Bones are ordinary nodes: the
/// animator, the constraints and gameplay code all move them through their transforms.
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"

namespace zel {

class Skeleton : public Component {
 public:
  /// The bones in skinning order; empty: every node below this one, depth first.
  std::vector<Node*> bones;
  ZEL_FIELDS(bones)

  /// Fills in the bones if none were given and takes the bind poses.
  void OnCreate() override;
  /// Takes the current pose as the bind pose.
  void CaptureBindPose();
  /// The first bone with this name, or null.
  Node* Bone(std::string_view name) const;
  int BoneIndex(const Node* bone) const;
  /// Per bone: its current transform relative to the skeleton's node times the inverse of its
  /// bind transform (identity in the bind pose). `out` is resized to the bone count.
  void SkinMatrices(std::vector<Mat4>& out) const;
  const std::vector<Mat4>& inverseBindPoses() const { return inverseBind_; }

 private:
  std::vector<Mat4> inverseBind_;
};

}  // namespace zel
