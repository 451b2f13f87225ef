/*
 * Derives the canvas scale and size from the screen, and keeps the canvas registered with UiSystem
 * while it is enabled. Without a node the reference resolution stands in for the screen.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/ui/UiSystem.h"

namespace zel {

float Canvas::ScaleFactor() const {
  Vec2 screen = node() ? node()->engine().GetSystem<UiSystem>().screenSize() : referenceResolution;
  if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f)
    return 1.0f;
  // Blend in log space so that halving one side and doubling the other cancels out.
  float lw = std::log2(screen.x / referenceResolution.x);
  float lh = std::log2(screen.y / referenceResolution.y);
  float m = Clamp01(matchWidthOrHeight);
  // With a 1920x1080 reference, a 3840x1080 screen gives lw = 1 and lh = 0, so m = 0.5 yields
  // 2^0.5, about 1.41.
  return std::exp2(lw + (lh - lw) * m);
}

Vec2 Canvas::Size() const {
  Vec2 screen = node() ? node()->engine().GetSystem<UiSystem>().screenSize() : referenceResolution;
  return screen / ScaleFactor();
}

void Canvas::OnEnable() {
  ui_ = &engine().GetSystem<UiSystem>();
  ui_->Add(this);
}

void Canvas::OnDisable() {
  if (ui_) ui_->Remove(this);
  ui_ = nullptr;
}

}  // namespace zel
