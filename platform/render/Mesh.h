#pragma once
/// Triangle meshes: vertices with position, normal and texture coordinate, indices split into
/// sub-meshes (one per material slot), local bounds. Procedural builders make the primitives that
/// bikes, riders and maps are modelled from; Combine merges meshes (composite models, static
/// batches). Mesh assets load from "mesh:<kind>?key=value&..." paths or from JSON files listing
/// parts (docs/render.md).
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/AssetStore.h"
#include "platform/core/Math.h"
#include "platform/core/Result.h"
#include "platform/render/Bounds.h"
#include "platform/render/GpuResource.h"

namespace zel {

struct Vertex {
  Vec3 position{0.0f};
  Vec3 normal{0, 1, 0};
  Vec2 uv{0.0f};
};

/// A range of the index list drawn with one material slot.
struct SubMesh {
  unsigned firstIndex = 0;
  unsigned indexCount = 0;
};

/// Main axis of round primitives.
enum class Axis { X, Y, Z };

class Mesh : public Asset {
 public:
  std::vector<Vertex> vertices;
  /// Triangles, clockwise seen from the front in the left-handed frame.
  std::vector<uint32_t> indices;
  /// Empty: one sub-mesh covering all indices.
  std::vector<SubMesh> submeshes;

  /// Bounds of the vertices in the mesh's own space (kept by RecalculateBounds).
  const Bounds& bounds() const { return bounds_; }
  void RecalculateBounds();
  /// Smooth normals from the triangles (area weighted).
  void RecalculateNormals();
  /// Call after changing vertices or indices: recomputes bounds and re-uploads on next draw.
  void MarkChanged();
  unsigned version() const { return version_; }
  size_t SubMeshCount() const { return submeshes.empty() ? 1 : submeshes.size(); }
  SubMesh GetSubMesh(size_t i) const;
  size_t TriangleCount() const { return indices.size() / 3; }
  /// Frees the vertices and indices of a mesh only the renderer reads, once it holds its own copy:
  /// bounds, sub-mesh ranges and the version stay, so it draws as before. A later MarkChanged with
  /// new data uploads again.
  void ReleaseVertexData();

  // Procedural builders; every primitive is centred on the origin.
  /// A box of `size` metres.
  static std::unique_ptr<Mesh> Box(const Vec3& size);
  /// A closed cylinder of `radius` and `length` along `axis`.
  static std::unique_ptr<Mesh> Cylinder(float radius, float length, int segments = 24, Axis axis = Axis::Y);
  /// A capsule of `radius` and total `length` (caps included) along `axis`.
  static std::unique_ptr<Mesh> Capsule(float radius, float length, int segments = 16, Axis axis = Axis::Y);
  static std::unique_ptr<Mesh> Sphere(float radius, int segments = 24, int rings = 12);
  /// A ring of tube radius `minor` whose centre line has radius `major`, around `axis` (a tyre: x).
  static std::unique_ptr<Mesh> Torus(float major, float minor, int segments = 32, int sides = 12, Axis axis = Axis::Y);
  /// A surface of revolution around `axis` of the profile points (radius, height along the axis).
  static std::unique_ptr<Mesh> Lathe(const std::vector<Vec2>& profile, int segments = 24, Axis axis = Axis::Y);
  /// A prism: the closed outline (x, y) extruded `depth` metres along `axis`, capped both ends.
  static std::unique_ptr<Mesh> Extrude(const std::vector<Vec2>& outline, float depth, Axis axis = Axis::Z);
  /// A flat rectangle in the x-z plane facing +y.
  static std::unique_ptr<Mesh> Plane(float width, float depth);

  struct Part {
    const Mesh* mesh = nullptr;
    Mat4 transform{1.0f};
    /// Sub-mesh slot the part goes to in the result.
    int slot = 0;
  };
  /// One mesh of all parts, transformed; parts with the same slot share a sub-mesh.
  static std::unique_ptr<Mesh> Combine(const std::vector<Part>& parts);

  /// A primitive described in JSON: {"kind": "cylinder", "radius": 0.3, ...} (docs/render.md).
  static Result<std::unique_ptr<Mesh>> FromShape(const nlohmann::json& shape);
  /// The asset loader: "mesh:<kind>?k=v&k=v" or a JSON file {"parts": [...]}.
  static Result<std::unique_ptr<Mesh>> LoadAsset(Engine& engine, const std::string& path);

  /// Renderer-owned upload of this mesh.
  mutable std::unique_ptr<GpuResource> gpu;

 private:
  Bounds bounds_;
  unsigned version_ = 1;
};

}  // namespace zel
