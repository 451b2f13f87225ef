/*
 * Answers what drawing a mesh needs: its bounds, the material of a slot and the property block
 * that applies there. Blocks sit in one map keyed by slot, where key -1 holds the one for the
 * whole renderer. Enabling registers the component with RenderSystem and disabling removes it.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/render/RenderSystem.h"

namespace zel {

Bounds MeshRenderer::LocalBounds() const { return mesh ? mesh->bounds() : Bounds{}; }

Bounds MeshRenderer::WorldBounds() const {
  if (!mesh) return {};
  return mesh->bounds().Transformed(node()->LocalToWorld());
}

Material* MeshRenderer::GetMaterial(size_t slot) const {
  if (materials.empty()) return nullptr;
  // The last material covers the remaining slots: with two materials, slot 5 gives index 1.
  return materials[std::min(slot, materials.size() - 1)];
}

size_t MeshRenderer::SlotCount() const { return mesh ? mesh->SubMeshCount() : 0; }

MaterialPropertyBlock MeshRenderer::GetPropertyBlock(int slot) const {
  auto it = blocks_.find(slot < 0 ? -1 : slot);
  return it != blocks_.end() ? it->second : MaterialPropertyBlock{};
}

void MeshRenderer::SetPropertyBlock(const MaterialPropertyBlock& block, int slot) {
  if (slot < 0) slot = -1;
  if (block.IsEmpty())
    blocks_.erase(slot);
  else
    blocks_[slot] = block;
}

bool MeshRenderer::HasPropertyBlock(int slot) const { return blocks_.count(slot < 0 ? -1 : slot) > 0; }

// The pointer refers into the map, so it is good only until that entry is erased.
const MaterialPropertyBlock* MeshRenderer::EffectiveBlock(size_t slot) const {
  if (blocks_.empty()) return nullptr;
  auto it = blocks_.find(static_cast<int>(slot));
  if (it != blocks_.end()) return &it->second;
  it = blocks_.find(-1);
  return it != blocks_.end() ? &it->second : nullptr;
}

void MeshRenderer::OnEnable() { engine().GetSystem<RenderSystem>().Add(this); }

void MeshRenderer::OnDisable() {
  if (auto* rs = engine().FindSystem<RenderSystem>()) rs->Remove(this);
}

}  // namespace zel
