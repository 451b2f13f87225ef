/*
 * Registers a label with the RenderSystem while it is enabled; OnDisable copes with that system
 * being absent.
 */
#include "platform/render/TextLabel3D.h"

#include "platform/core/Engine.h"
#include "platform/render/RenderSystem.h"

namespace zel {

void TextLabel3D::OnEnable() { engine().GetSystem<RenderSystem>().Add(this); }

void TextLabel3D::OnDisable() {
  if (auto* rs = engine().FindSystem<RenderSystem>()) rs->Remove(this);
}

}  // namespace zel
