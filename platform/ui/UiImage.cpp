#include "platform/ui/UiImage.h"

#include <cmath>

namespace zel {

Rect2D LinearFillRect(const Rect2D& r, FillMethod method, float amount, int origin) {
  float f = Clamp01(amount);
  Rect2D out = r;
  if (method == FillMethod::Horizontal) {
    out.w = r.w * f;
    if (origin == 1) out.x = r.x + r.w - out.w;
  } else if (method == FillMethod::Vertical) {
    out.h = r.h * f;
    if (origin == 1) out.y = r.y + r.h - out.h;
  }
  return out;
}

std::vector<Rect2D> RadialFillStrips(const Rect2D& r, float amount, int origin, int columns) {
  std::vector<Rect2D> out;
  float f = Clamp01(amount);
  if (f <= 0.0f || r.w <= 0.0f || r.h <= 0.0f || columns < 2) return out;
  if (f >= 1.0f) return {r};
  const float limit = f * 360.0f;
  const float cx = r.x + r.w * 0.5f, cy = r.y + r.h * 0.5f;
  const float colW = r.w / static_cast<float>(columns);
  // Angles are measured on a unit square so an oblong rectangle fills like a stretched circle.
  for (int i = 0; i < columns; ++i) {
    float x0 = r.x + colW * static_cast<float>(i);
    float dx = (x0 + colW * 0.5f - cx) / (r.w * 0.5f);  // -1..1, the strip's middle
    if (origin == 1) dx = -dx;                           // mirror: counter-clockwise
    // Right half (dx > 0): the angle grows from 0 at the top to 180 at the bottom as y falls,
    // so the filled part is everything above the height where the angle reaches the limit.
    // Left half: the angle grows from 180 at the bottom to 360 at the top as y rises.
    float yLo = r.y, yHi = r.y + r.h;
    if (dx > 0.0f) {
      if (limit < 180.0f) {
        // angle = atan2(dx, dy) measured from +y; filled when angle < limit, i.e. dy > dx / tan(limit)
        float a = limit * kDeg2Rad;
        if (limit <= 0.0f) continue;
        float dyMin = dx / std::tan(a);  // tan is positive below 90 and negative above
        yLo = Clamp(cy + dyMin * r.h * 0.5f, r.y, r.y + r.h);
      }
    } else {
      if (limit <= 180.0f) continue;
      float a = (limit - 180.0f) * kDeg2Rad;  // 0..180 past the bottom, going up the left side
      // angle past the bottom = atan2(-dx, -dy) from -y; filled when below a: dy < -(-dx) / tan(a)
      float dyMax = limit >= 360.0f ? 1.0f : -(-dx) / std::tan(a);
      yHi = Clamp(cy + dyMax * r.h * 0.5f, r.y, r.y + r.h);
    }
    if (yHi > yLo) out.push_back({x0, yLo, colW, yHi - yLo});
  }
  return out;
}

void UiImage::Draw(UiDrawContext& ctx, const Rect2D& rect) {
  Color c = FinalColor(ctx.alpha);
  if (c.a <= 0.0f || rect.w <= 0.0f || rect.h <= 0.0f) return;
  auto emit = [&](const Rect2D& part, float radius) {
    Rect2D screen = ctx.ToScreen(part);
    if (texture) {
      // The part's place inside the whole rectangle picks the same part of the texture (top-left uv).
      Rect2D uv{(part.x - rect.x) / rect.w, 1.0f - (part.y + part.h - rect.y) / rect.h, part.w / rect.w, part.h / rect.h};
      ctx.list.AddImage(screen, texture, c, uv);
    } else {
      ctx.list.AddRect(screen, c, radius);
    }
  };
  float radius = std::min(cornerRadius * ctx.scale, std::min(rect.w, rect.h) * ctx.scale * 0.5f);
  if (fillMethod == FillMethod::Radial) {
    for (auto& strip : RadialFillStrips(rect, fillAmount, fillOrigin)) emit(strip, 0.0f);
    return;
  }
  Rect2D part = fillMethod == FillMethod::None ? rect : LinearFillRect(rect, fillMethod, fillAmount, fillOrigin);
  if (part.w <= 0.0f || part.h <= 0.0f) return;
  emit(part, std::min(radius, std::min(part.w, part.h) * ctx.scale * 0.5f));
}

}  // namespace zel
