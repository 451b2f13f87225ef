#include "platform/ui/ColorPicker.h"

#include <cmath>

#include "platform/core/Node.h"
#include "platform/render/Texture.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"

namespace zel {

Hsv RgbToHsv(const Color& c) {
  float r = Clamp01(c.r), g = Clamp01(c.g), b = Clamp01(c.b);
  float mx = std::max({r, g, b}), mn = std::min({r, g, b});
  float d = mx - mn;
  Hsv out;
  out.v = mx;
  out.s = mx > 0.0f ? d / mx : 0.0f;
  if (d > 0.0f) {
    float h;
    if (mx == r)
      h = (g - b) / d + (g < b ? 6.0f : 0.0f);
    else if (mx == g)
      h = (b - r) / d + 2.0f;
    else
      h = (r - g) / d + 4.0f;
    out.h = h / 6.0f;
  }
  return out;
}

Color HsvToRgb(const Hsv& hsv, float alpha) {
  float h = hsv.h - std::floor(hsv.h);
  float s = Clamp01(hsv.s), v = Clamp01(hsv.v);
  float x = h * 6.0f;
  int i = static_cast<int>(x) % 6;
  float f = x - std::floor(x);
  float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0: return Color(v, t, p, alpha);
    case 1: return Color(q, v, p, alpha);
    case 2: return Color(p, v, t, alpha);
    case 3: return Color(p, q, v, alpha);
    case 4: return Color(t, p, v, alpha);
    default: return Color(v, p, q, alpha);
  }
}

UiHueGradient::~UiHueGradient() = default;
UiSatValGradient::~UiSatValGradient() = default;

void UiHueGradient::Draw(UiDrawContext& ctx, const Rect2D& rect) {
  Color c = FinalColor(ctx.alpha);
  if (c.a <= 0.0f) return;
  if (!tex_) {
    tex_ = std::make_unique<Texture>(1, 7);
    tex_->filterMode = FilterMode::Bilinear;
    tex_->wrapMode = WrapMode::Clamp;
    for (int i = 0; i < 7; ++i) tex_->SetPixel(0, i, HsvToRgb({static_cast<float>(i) / 6.0f, 1, 1}));
    tex_->Apply();
  }
  // From the middle of the first texel to the middle of the last: the ends are pure red.
  ctx.list.AddImage(ctx.ToScreen(rect), tex_.get(), c, {0, 0.5f / 7.0f, 1, 6.0f / 7.0f});
}

void UiSatValGradient::Draw(UiDrawContext& ctx, const Rect2D& rect) {
  Color c = FinalColor(ctx.alpha);
  if (c.a <= 0.0f) return;
  if (!tex_) {
    tex_ = std::make_unique<Texture>(2, 2);
    tex_->filterMode = FilterMode::Bilinear;
    tex_->wrapMode = WrapMode::Clamp;
  }
  if (hue != texHue_) {
    texHue_ = hue;
    tex_->SetPixel(0, 0, Color(0, 0, 0, 1));
    tex_->SetPixel(1, 0, Color(0, 0, 0, 1));
    tex_->SetPixel(0, 1, Color(1, 1, 1, 1));
    tex_->SetPixel(1, 1, HsvToRgb({hue, 1, 1}));
    tex_->Apply();
  }
  ctx.list.AddImage(ctx.ToScreen(rect), tex_.get(), c, {0.25f, 0.25f, 0.5f, 0.5f});
}

void ColorPicker::OnCreate() { SetColorWithoutNotify(color); }

void ColorPicker::SetColor(const Color& c) {
  SetColorWithoutNotify(c);
  onColorChanged.Invoke(color);
}

void ColorPicker::SetColorWithoutNotify(const Color& c) {
  Hsv h = RgbToHsv(c);
  // A grey or black has no hue of its own (and black no saturation): keep the bar where it was.
  if (h.s <= 0.0f || h.v <= 0.0f) h.h = hsv_.h;
  if (h.v <= 0.0f) h.s = hsv_.s;
  hsv_ = h;
  color = c;
  UpdateVisuals();
}

void ColorPicker::OnPointerDown(const PointerEvent& e) {
  dragging_ = Area::None;
  if (svArea && svArea->ContainsScreenPoint(e.position))
    dragging_ = Area::SatVal;
  else if (hueArea && hueArea->ContainsScreenPoint(e.position))
    dragging_ = Area::Hue;
  if (dragging_ == Area::None) return;
  pointer_ = e.id;
  PickAt(e.position, e.id);
}

void ColorPicker::OnDrag(const PointerEvent& e) { PickAt(e.position, e.id); }

void ColorPicker::PickAt(Vec2 px, int pointerId) {
  if (dragging_ == Area::None || pointerId != pointer_) return;
  if (dragging_ == Area::SatVal) {
    Rect2D r = svArea->ScreenRect();
    if (r.w <= 0.0f || r.h <= 0.0f) return;
    hsv_.s = Clamp01((px.x - r.x) / r.w);
    hsv_.v = Clamp01((px.y - r.y) / r.h);
  } else {
    Rect2D r = hueArea->ScreenRect();
    if (r.h <= 0.0f) return;
    // Just below the top so the full turn does not wrap back to red at the bottom.
    hsv_.h = Clamp((px.y - r.y) / r.h, 0.0f, 0.9999f);
  }
  color = HsvToRgb(hsv_, color.a);
  UpdateVisuals();
  onColorChanged.Invoke(color);
}

void ColorPicker::UpdateVisuals() {
  if (preview) preview->color = color;
  if (svArea)
    if (auto* g = svArea->node()->GetComponent<UiSatValGradient>()) g->hue = hsv_.h;
  if (svHandle) {
    svHandle->anchorMin = svHandle->anchorMax = {hsv_.s, hsv_.v};
    svHandle->anchoredPosition = {0, 0};
  }
  if (hueHandle) {
    hueHandle->anchorMin.y = hueHandle->anchorMax.y = hsv_.h;
    hueHandle->anchoredPosition.y = 0.0f;
  }
}

}  // namespace zel
