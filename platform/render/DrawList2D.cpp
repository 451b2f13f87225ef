/*
 * Records rectangles, images and glyphs as Quad2D entries, kept in call order. The Add calls skip
 * input that would draw nothing and copy the top of the clip stack into each quad, so a later
 * PushClip or PopClip does not change quads already recorded. Clear empties the clip stack along
 * with the quads.
 */
#include "platform/render/DrawList2D.h"

#include <algorithm>

#include "platform/render/Font.h"

namespace zel {

namespace {
// Disjoint inputs give zero width or height, not a negative one: x 0..10 against 20..30 gives x0 =
// 20 and w = max(0, 10 - 20) = 0.
Rect2D Intersect(const Rect2D& a, const Rect2D& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
}  // namespace

void DrawList2D::AddRect(const Rect2D& r, const Color& c, float cornerRadius) {
  if (r.w <= 0 || r.h <= 0 || c.a <= 0) return;
  Quad2D q;
  q.rect = r;
  q.color = c;
  // Cut to half the shorter side: 20 on a 30 by 10 rectangle becomes 5.
  q.cornerRadius = std::max(0.0f, std::min(cornerRadius, std::min(r.w, r.h) * 0.5f));
  if (!clips_.empty()) {
    q.clip = clips_.back();
    q.clipped = true;
  }
  quads_.push_back(q);
}

void DrawList2D::AddImage(const Rect2D& r, const Texture* tex, const Color& tint, const Rect2D& uv) {
  if (r.w <= 0 || r.h <= 0 || tint.a <= 0) return;
  Quad2D q;
  q.rect = r;
  q.uv = uv;
  q.color = tint;
  q.texture = tex;
  if (!clips_.empty()) {
    q.clip = clips_.back();
    q.clipped = true;
  }
  quads_.push_back(q);
}

void DrawList2D::AddText(const Font& font, std::string_view utf8, Vec2 baselineLeft, float sizePx, const Color& c) {
  if (c.a <= 0 || sizePx <= 0) return;
  const Texture* atlas = font.AtlasTexture();
  for (const GlyphQuad& g : font.Layout(utf8, baselineLeft, sizePx)) {
    Quad2D q;
    q.rect = g.rect;
    q.uv = g.uv;
    q.color = c;
    q.texture = atlas;
    q.text = true;
    if (!clips_.empty()) {
      q.clip = clips_.back();
      q.clipped = true;
    }
    quads_.push_back(q);
  }
}

// Each entry is already cut by those below it, so the top one alone is the effective clip.
void DrawList2D::PushClip(const Rect2D& r) { clips_.push_back(clips_.empty() ? r : Intersect(clips_.back(), r)); }

void DrawList2D::PopClip() {
  if (!clips_.empty()) clips_.pop_back();
}

void DrawList2D::Clear() {
  quads_.clear();
  clips_.clear();
}

}  // namespace zel
