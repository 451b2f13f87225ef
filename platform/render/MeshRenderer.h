#pragma once
/// Draws a mesh with one material per sub-mesh slot. Per-renderer property blocks override
/// material properties for this renderer alone (one for all slots, or one per slot).
#include <map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflect.h"
#include "platform/render/Bounds.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace zel {

class MeshRenderer : public Component {
 public:
  /// The mesh asset ("mesh:cylinder?radius=0.3&length=0.1&axis=x", "meshes/frame.json").
  Mesh* mesh = nullptr;
  /// Material per sub-mesh slot; slots past the end use the last one; none: a white standard material.
  std::vector<Material*> materials;
  bool castShadows = true;
  bool receiveShadows = true;
  /// Culled beyond this distance from the camera times the global level-of-detail factor, metres
  /// (0: never culled).
  float lodDistance = 0.0f;
  /// Merged with other static renderers by RenderSystem::BuildStaticBatches (maps).
  bool isStatic = false;
  /// A coarser mesh with the same slots drawn instead of `mesh` beyond `farDistance` times the
  /// level-of-detail factor, metres (none or 0: always `mesh`). Culling keeps using `mesh`.
  Mesh* farMesh = nullptr;
  float farDistance = 0.0f;
  ZEL_FIELDS(mesh, materials, castShadows, receiveShadows, lodDistance, isStatic, farMesh, farDistance)
  /// The engine frame in which a camera last drew it, main or shadow pass (-1: never); work on
  /// what nobody sees (a far rider's hands on the bars) may rest on it.
  long drawnFrame = -1;

  /// The mesh bounds in the node's space (empty without a mesh).
  Bounds LocalBounds() const;
  /// Axis-aligned box around the transformed mesh bounds, world space.
  Bounds WorldBounds() const;
  /// The material of a slot (null when none).
  Material* GetMaterial(size_t slot = 0) const;
  size_t SlotCount() const;

  /// The current block of a slot (-1: the whole renderer), empty when none was set.
  MaterialPropertyBlock GetPropertyBlock(int slot = -1) const;
  /// Replaces the block of a slot (-1: the whole renderer); an empty block removes it.
  void SetPropertyBlock(const MaterialPropertyBlock& block, int slot = -1);
  bool HasPropertyBlock(int slot = -1) const;
  /// True when any slot, or the whole renderer, has a block.
  bool HasAnyPropertyBlock() const { return !blocks_.empty(); }
  /// The block the renderer draws a slot with: the slot's own, else the renderer's (null: none).
  const MaterialPropertyBlock* EffectiveBlock(size_t slot) const;

  /// Set when this renderer was merged into a static batch (it no longer draws itself).
  bool batched = false;

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::map<int, MaterialPropertyBlock> blocks_;
};

}  // namespace zel
