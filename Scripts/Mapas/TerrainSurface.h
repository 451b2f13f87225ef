#pragma once
// Draws a map's height field: builds the render mesh of the TerrainCollider on the same node,
// with one material slot per cell (grass, road, pavement, ...), so the visible ground is exactly
// the ground the wheels roll on.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Reflect.h"

namespace zel {
class Mesh;
}

namespace Zelvarra {

class TerrainSurface : public zel::Behaviour {
 public:
  /// Material slot of each cell, (width − 1) × (depth − 1) entries row by row along z; empty or
  /// short: the missing cells use slot 0.
  std::vector<int> cellSlots;
  /// Texture coordinates per metre.
  float uvScale = 0.25f;
  /// Drawn this far above the physics surface, metres (negative: below, under road layers
  /// that are drawn on top of the ground the wheels roll on).
  float drawOffset = 0.0f;
  ZEL_FIELDS(cellSlots, uvScale, drawOffset)

  void OnCreate() override;

  /// The mesh built for this terrain (null before creation or without a collider).
  const zel::Mesh* mesh() const { return mesh_; }

 private:
  zel::Mesh* mesh_ = nullptr;
};

}  // namespace Zelvarra
