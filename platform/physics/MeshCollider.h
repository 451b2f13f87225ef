#pragma once
/// A static triangle mesh (map geometry). On a dynamic body it is left out of the world with a
/// warning.
#include "platform/physics/Collider.h"

class btTriangleIndexVertexArray;

namespace zel {

class MeshCollider : public Collider {
 public:
  MeshCollider();
  ~MeshCollider() override;
  /// Vertex positions in the node's local space, metres.
  std::vector<Vec3> vertices;
  /// Three indices per triangle.
  std::vector<int> indices;
  ZEL_FIELDS(isTrigger, material, vertices, indices)

  std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale, Vec3& offset) override;
  float Volume(const Vec3&) const override { return 0.0f; }
  bool StaticOnly() const override { return true; }

 private:
  std::unique_ptr<btTriangleIndexVertexArray> mesh_;
  std::vector<Vec3> meshVerts_;
  std::vector<int> meshIndices_;
};

}  // namespace zel
