#pragma once
// One of the rider's body meshes, built from rigid parts that each follow one bone. The parts
// are bound in the skeleton's rest pose when the rider is created; every late update (after the
// animation and IK) the parts are placed on their bones' current poses in one mesh, so that
// each body group is a single renderer with the rider's single texture.
#include <memory>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

namespace Zelvarra {

class RiderMesh : public zel::Behaviour {
 public:
  /// Part groups, combined as a mask.
  enum Group { kHead = 1, kBody = 2, kArmour = 4 };

  /// The skeleton's root (the rider's node).
  zel::Node* root = nullptr;
  /// Which groups this mesh draws (a mask of Group).
  int groups = kBody;
  /// Rebuild in headless runs too (tests; nothing draws there otherwise).
  bool alwaysUpdate = false;
  /// Binding needs the rest pose, so every body mesh is created shown; this one then hides
  /// itself until the rider asks for it (the first-person body).
  bool startHidden = false;
  ZEL_FIELDS(root, groups, alwaysUpdate, startHidden)

  void OnCreate() override;
  void OnLateUpdate() override;
  /// Places every part on its bone's current pose.
  void Rebuild();
  const zel::Mesh* mesh() const { return mesh_.get(); }
  /// Number of parts bound (0 when the skeleton lacked every bone).
  size_t PartCount() const { return parts_.size(); }

 private:
  struct Part {
    zel::Node* bone;
    size_t first, count;  // range of bind vertices
  };
  void Bind();
  std::unique_ptr<zel::Mesh> mesh_;
  std::vector<Part> parts_;
  std::vector<zel::Vertex> bind_;  // part vertices in their bone's rest space
};

}  // namespace Zelvarra
