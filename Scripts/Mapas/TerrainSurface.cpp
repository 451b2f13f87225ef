/*
 * Builds a mesh from the collider's height grid, with one vertex per sample, two triangles per
 * cell and one submesh per material slot. Sample (i, j) becomes vertex j * w + i, and the cell
 * loop computes its indices from that order. The mesh is built only in OnCreate, so later changes
 * to heights, slots or offset do not reach it.
 */
#include "Scripts/Mapas/TerrainSurface.h"

#include <algorithm>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace Zelvarra {

void TerrainSurface::OnCreate() {
  auto* terrain = node()->GetComponent<zel::TerrainCollider>();
  auto* renderer = node()->GetComponent<zel::MeshRenderer>();
  if (!terrain || !renderer) {
    zel::Log::Warning("TerrainSurface sem TerrainCollider ou MeshRenderer em " + node()->Path());
    return;
  }
  const int w = terrain->width, d = terrain->depth;
  // Two samples each way make the smallest cell; with fewer, the spacing below would divide by
  // zero.
  if (w < 2 || d < 2 || terrain->heights.size() < static_cast<size_t>(w) * d) {
    zel::Log::Warning("TerrainSurface: alturas insuficientes em " + node()->Path());
    return;
  }
  // There is one gap fewer than samples: 5 samples over 100 m lie 25 m apart.
  const float sx = terrain->size.x / (w - 1), sz = terrain->size.z / (d - 1);
  // Clamping repeats the border height outside the grid, so the normals can ask for i - 1 or j + 1
  // at an edge.
  auto H = [&](int i, int j) {
    i = std::clamp(i, 0, w - 1);
    j = std::clamp(j, 0, d - 1);
    return terrain->heights[static_cast<size_t>(j) * w + i];
  };
  auto m = std::make_unique<zel::Mesh>();
  m->vertices.reserve(static_cast<size_t>(w) * d);
  for (int j = 0; j < d; ++j)
    for (int i = 0; i < w; ++i) {
      zel::Vec3 p(i * sx, H(i, j) + drawOffset, j * sz);
      // Central differences: smooth light across the cells.
      zel::Vec3 n = glm::normalize(zel::Vec3((H(i - 1, j) - H(i + 1, j)) / (2 * sx), 1.0f,
                                             (H(i, j - 1) - H(i, j + 1)) / (2 * sz)));
      m->vertices.push_back({p, n, zel::Vec2(p.x, p.z) * uvScale});
    }
  // The highest slot sets the count: slots 0 and 2 give three lists, the middle one empty.
  int slotCount = 1;
  for (int s : cellSlots) slotCount = std::max(slotCount, s + 1);
  std::vector<std::vector<uint32_t>> bySlot(static_cast<size_t>(slotCount));
  const size_t cells = static_cast<size_t>(w - 1) * (d - 1);
  for (int j = 0; j + 1 < d; ++j)
    for (int i = 0; i + 1 < w; ++i) {
      size_t c = static_cast<size_t>(j) * (w - 1) + i;
      // A negative slot falls back to 0, since the value indexes bySlot.
      int s = c < cellSlots.size() && c < cells ? std::max(0, cellSlots[c]) : 0;
      auto v = [&](int a, int b) { return static_cast<uint32_t>((j + b) * w + (i + a)); };
      // The physics height field splits each cell along (i, j+1)-(i+1, j); so does the picture.
      bySlot[static_cast<size_t>(s)].insert(bySlot[static_cast<size_t>(s)].end(),
                                            {v(0, 0), v(0, 1), v(1, 0), v(1, 0), v(0, 1), v(1, 1)});
    }
  // Submeshes are consecutive ranges of one index list: after 12 indices in slot 0, slot 1 starts
  // at 12. Empty slots get a submesh too, which keeps submesh numbers equal to slot numbers.
  for (auto& list : bySlot) {
    zel::SubMesh sm;
    sm.firstIndex = static_cast<unsigned>(m->indices.size());
    sm.indexCount = static_cast<unsigned>(list.size());
    m->indices.insert(m->indices.end(), list.begin(), list.end());
    m->submeshes.push_back(sm);
  }
  // Winding: clockwise seen from above in the left-handed frame.
  for (size_t k = 0; k + 2 < m->indices.size(); k += 3) {
    const auto& a = m->vertices[m->indices[k]].position;
    const auto& b = m->vertices[m->indices[k + 1]].position;
    const auto& c = m->vertices[m->indices[k + 2]].position;
    // With positive sizes both triangles of a cell give y = sx * sz > 0 and stay as they are. If
    // one axis is negative the sign flips, and swapping two corners turns the triangle back.
    if (glm::cross(b - a, c - a).y < 0) std::swap(m->indices[k + 1], m->indices[k + 2]);
  }
  m->MarkChanged();
  // Ownership moves to the asset store; mesh_ and the renderer only point to the mesh.
  mesh_ = engine().assets().Add<zel::Mesh>("terrain:" + node()->Path(), std::move(m));
  renderer->mesh = mesh_;
}

}  // namespace Zelvarra
