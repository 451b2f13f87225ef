#include "platform/ui/ColorPicker.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/input/Input.h"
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
    // Its corner is repainted whenever the hue moves.
    tex_->readable = true;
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

namespace {

// The navigator's focus frame colour: the knob that the keys move.
const Color kKeyKnob{1.0f, 0.82f, 0.25f, 1.0f};
// A held key steps once, then again after this delay and at this interval (seconds).
constexpr float kRepeatDelay = 0.35f, kRepeatInterval = 0.06f;

Color KnobColor(UiRect* knob) {
  auto* img = knob ? knob->node()->GetComponent<UiImage>() : nullptr;
  return img ? img->color : Color(1, 1, 1, 1);
}

void SetKnobColor(UiRect* knob, const Color& c) {
  if (auto* img = knob ? knob->node()->GetComponent<UiImage>() : nullptr) img->color = c;
}

}  // namespace

void ColorPicker::OnCreate() {
  svKnobColor_ = KnobColor(svHandle);
  hueKnobColor_ = KnobColor(hueHandle);
  SetColorWithoutNotify(color);
}

void ColorPicker::OnDisable() {
  UiSelectable::OnDisable();
  dragging_ = Area::None;
  StopKeys();
}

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
  UiSelectable::OnPointerDown(e);
  if (!IsInteractable()) return;
  StopKeys();
  dragging_ = Area::None;
  if (svArea && svArea->ContainsScreenPoint(e.position))
    dragging_ = Area::SatVal;
  else if (hueArea && hueArea->ContainsScreenPoint(e.position))
    dragging_ = Area::Hue;
  if (dragging_ == Area::None) return;
  pointer_ = e.id;
  PickAt(e.position, e.id);
}

void ColorPicker::OnPointerUp(const PointerEvent& e) {
  UiSelectable::OnPointerUp(e);
  if (dragging_ == Area::None || e.id != pointer_) return;
  dragging_ = Area::None;
  onEditEnded.Invoke(color);
}

void ColorPicker::OnDrag(const PointerEvent& e) { PickAt(e.position, e.id); }

void ColorPicker::OnSubmit() {
  if (!IsInteractable() || dragging_ != Area::None) return;
  keyArea_ = Area::SatVal;
  // The press that started the adjustment is still down this frame.
  keysFrame_ = time().frameCount;
  heldX_ = heldY_ = 0;
  UpdateVisuals();
}

bool ColorPicker::TakesNavigationKeys() const {
  // Also in the frame the adjustment stopped: the Esc that stopped it is not the navigator's.
  return keyArea_ != Area::None || keysFrame_ == time().frameCount;
}

void ColorPicker::StopKeys() {
  if (keyArea_ == Area::None) return;
  keyArea_ = Area::None;
  keysFrame_ = time().frameCount;
  UpdateVisuals();
  onEditEnded.Invoke(color);
}

void ColorPicker::OnUpdate() {
  if (keyArea_ == Area::None || time().frameCount == keysFrame_) return;
  const Input& in = engine().GetSystem<Input>();
  const Gamepad* pad = in.FirstGamepad();
  auto down = [&](Key k, GamepadButton b) { return in.GetKeyDown(k) || (pad && pad->Down(b)); };
  auto held = [&](Key k, GamepadButton b) { return in.GetKey(k) || (pad && pad->Held(b)); };
  if (down(Key::Escape, GamepadButton::B)) return StopKeys();
  if (down(Key::Return, GamepadButton::A)) {
    keyArea_ = keyArea_ == Area::SatVal ? Area::Hue : Area::SatVal;
    UpdateVisuals();
    return;
  }
  const int x = (held(Key::Right, GamepadButton::DpadRight) ? 1 : 0) - (held(Key::Left, GamepadButton::DpadLeft) ? 1 : 0);
  const int y = (held(Key::Up, GamepadButton::DpadUp) ? 1 : 0) - (held(Key::Down, GamepadButton::DpadDown) ? 1 : 0);
  const float now = time().unscaledTime;
  if (x == 0 && y == 0) {
    heldX_ = heldY_ = 0;
    return;
  }
  if (x != heldX_ || y != heldY_) {
    // A new press steps at once; holding it repeats after a pause.
    heldX_ = x;
    heldY_ = y;
    nextRepeat_ = now + kRepeatDelay;
    Nudge(x, y);
  } else if (now >= nextRepeat_) {
    nextRepeat_ = now + kRepeatInterval;
    Nudge(x, y);
  }
}

void ColorPicker::Nudge(int dx, int dy) {
  if (keyArea_ == Area::SatVal) {
    hsv_.s = Clamp01(hsv_.s + static_cast<float>(dx) * keyStep);
    hsv_.v = Clamp01(hsv_.v + static_cast<float>(dy) * keyStep);
  } else {
    // Up or Right raise the hue; kept just below a full turn as a drag does.
    hsv_.h = Clamp(hsv_.h + static_cast<float>(dx + dy) * keyStep, 0.0f, 0.9999f);
  }
  color = HsvToRgb(hsv_, color.a);
  UpdateVisuals();
  onColorChanged.Invoke(color);
}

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
  SetKnobColor(svHandle, keyArea_ == Area::SatVal ? kKeyKnob : svKnobColor_);
  SetKnobColor(hueHandle, keyArea_ == Area::Hue ? kKeyKnob : hueKnobColor_);
}

}  // namespace zel
