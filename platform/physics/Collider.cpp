/*
 * Ties a collider's enabling and destruction to the physics world, and turns authored spheres,
 * capsules, boxes, meshes and height fields into Bullet shapes. The node's scale is folded into
 * each shape, and its local offset comes back through a reference. Meshes and terrains with
 * unusable data log a warning and return null, so a caller must handle null. Both also keep copies
 * of their data in members that the Bullet shape points into, so those must outlive the shape.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"

namespace zel {

namespace {
float MaxAbs(const Vec3& s) { return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}); }
constexpr float kPi = 3.14159265f;
}  // namespace

Collider::Collider() = default;
// OnDisable leaves world_ set, so a collider switched off earlier still gets here and Remove must
// accept one that has already left.
Collider::~Collider() {
  if (world_) {
    world_->Remove(this);
    world_->Forget(this);
  }
}

int Collider::layer() const { return node() ? node()->layer : 0; }

void Collider::OnEnable() {
  world_ = &engine().GetSystem<PhysicsWorld>();
  world_->Add(this);
}

void Collider::OnDisable() {
  if (world_) world_->Remove(this);
}

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(const Vec3& scale, Vec3& offset) {
  // A sphere cannot stretch, so the largest absolute scale sets its radius: scale (1, -3, 2)
  // triples it.
  offset = center * scale;
  return std::make_unique<btSphereShape>(std::max(radius * MaxAbs(scale), 0.0001f));
}
// No minimum radius applies here, unlike in CreateShape: a zero scale gives a volume of 0.
float SphereCollider::Volume(const Vec3& scale) const {
  float r = radius * MaxAbs(scale);
  return 4.0f / 3.0f * kPi * r * r * r;
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(const Vec3& scale, Vec3& offset) {
  offset = center * scale;
  int axis = std::clamp(direction, 0, 2);
  float along = std::fabs(scale[axis]);
  float across = std::max(std::fabs(scale[(axis + 1) % 3]), std::fabs(scale[(axis + 2) % 3]));
  float r = std::max(radius * across, 0.0001f);
  // Bullet wants the length without the caps. Radius 0.5 and height 2 along y at scale (1, 2, 3)
  // give r = 1.5 and cyl = 4 - 3 = 1; a height shorter than the caps leaves a plain sphere.
  float cyl = std::max(height * along - 2.0f * r, 0.0f);
  switch (axis) {
    case 0: return std::make_unique<btCapsuleShapeX>(r, cyl);
    case 2: return std::make_unique<btCapsuleShapeZ>(r, cyl);
    default: return std::make_unique<btCapsuleShape>(r, cyl);
  }
}
float CapsuleCollider::Volume(const Vec3& scale) const {
  int axis = std::clamp(direction, 0, 2);
  float across = std::max(std::fabs(scale[(axis + 1) % 3]), std::fabs(scale[(axis + 2) % 3]));
  float r = radius * across;
  float cyl = std::max(height * std::fabs(scale[axis]) - 2.0f * r, 0.0f);
  return kPi * r * r * cyl + 4.0f / 3.0f * kPi * r * r * r;
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(const Vec3& scale, Vec3& offset) {
  offset = center * scale;
  // Bullet takes half extents; abs handles mirrored scales and the floor keeps a zero scale from
  // making a flat box.
  Vec3 half = glm::max(glm::abs(size * scale) * 0.5f, Vec3(0.0001f));
  return std::make_unique<btBoxShape>(ToBt(half));
}
float BoxCollider::Volume(const Vec3& scale) const {
  Vec3 s = glm::abs(size * scale);
  return s.x * s.y * s.z;
}

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

std::unique_ptr<btCollisionShape> MeshCollider::CreateShape(const Vec3& scale, Vec3& offset) {
  offset = Vec3(0.0f);
  size_t tris = indices.size() / 3;
  bool valid = tris > 0 && !vertices.empty();
  // Indices after the last whole triangle are ignored: of 7, only 6 are checked and copied.
  for (size_t i = 0; valid && i < tris * 3; ++i)
    if (indices[i] < 0 || static_cast<size_t>(indices[i]) >= vertices.size()) valid = false;
  if (!valid) {
    Log::Warning("MeshCollider sem triângulos válidos em '" + node()->Path() + "'");
    return nullptr;
  }
  // Bullet keeps pointers into the arrays: hold copies that authored edits cannot move.
  meshVerts_.resize(vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) meshVerts_[i] = vertices[i] * scale;
  meshIndices_.assign(indices.begin(), indices.begin() + tris * 3);
  btIndexedMesh part;
  part.m_numTriangles = static_cast<int>(tris);
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(meshIndices_.data());
  part.m_triangleIndexStride = 3 * sizeof(int);
  part.m_numVertices = static_cast<int>(meshVerts_.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(meshVerts_.data());
  part.m_vertexStride = sizeof(Vec3);
  part.m_vertexType = PHY_FLOAT;
  part.m_indexType = PHY_INTEGER;
  mesh_ = std::make_unique<btTriangleIndexVertexArray>();
  mesh_->addIndexedMesh(part, PHY_INTEGER);
  // The shape refers to mesh_, which in turn refers to the two copied arrays.
  return std::make_unique<btBvhTriangleMeshShape>(mesh_.get(), true);
}

std::unique_ptr<btCollisionShape> TerrainCollider::CreateShape(const Vec3& scale, Vec3& offset) {
  // Two samples per side are the least that make a cell, and they keep the divisions by width - 1
  // and depth - 1 below valid.
  if (width < 2 || depth < 2 || heights.size() < static_cast<size_t>(width) * static_cast<size_t>(depth)) {
    Log::Warning("TerrainCollider com alturas insuficientes em '" + node()->Path() + "'");
    return nullptr;
  }
  data_.assign(heights.begin(), heights.begin() + static_cast<size_t>(width) * depth);
  auto [lo, hi] = std::minmax_element(data_.begin(), data_.end());
  float minH = *lo, maxH = *hi;
  // Flat ground would have no height range, so it gets 1 mm.
  if (maxH - minH < 0.001f) maxH = minH + 0.001f;
  auto shape = std::make_unique<btHeightfieldTerrainShape>(width, depth, data_.data(), 1.0f, minH, maxH, 1,
                                                           PHY_FLOAT, false);
  // Samples sit on cell corners: 5 across 100 m are 25 m apart. Heights stay in their own units
  // until the node's scale.
  Vec3 cell(size.x / (width - 1), 1.0f, size.z / (depth - 1));
  shape->setLocalScaling(ToBt(cell * scale));
  // Bullet centres the field on its bounds; our sample (0, 0) sits at the node's origin.
  offset = Vec3(size.x * 0.5f, (minH + maxH) * 0.5f, size.z * 0.5f) * scale;
  return shape;
}

}  // namespace zel
