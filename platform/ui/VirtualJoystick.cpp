/*
 * Turns one pointer's drag into a deflection vector. The press claims the pointer and fixes the
 * centre, OnDrag measures every later position from that centre, and release or disabling frees
 * the pointer and zeroes the input.
 */
#include "platform/ui/VirtualJoystick.h"

#include "platform/core/Node.h"
#include "platform/ui/UiRect.h"

namespace zel {

Vec2 VirtualJoystick::Deflection(Vec2 offsetPx, float radiusPx, float deadZone) {
  if (radiusPx <= 0.0f) return Vec2(0.0f);
  Vec2 v = offsetPx / radiusPx;
  float m = glm::length(v);
  if (m > 1.0f) {
    v /= m;
    m = 1.0f;
  }
  // The 0.99 cap keeps the divisor below above zero.
  float dz = Clamp(deadZone, 0.0f, 0.99f);
  if (m <= dz || m <= 0.0f) return Vec2(0.0f);
  // Rescales so output starts at 0 on the dead zone's edge: with 0.1, a length of 0.55 gives 0.45
  // / 0.9 = 0.5.
  return v / m * ((m - dz) / (1.0f - dz));
}

void VirtualJoystick::OnPointerDown(const PointerEvent& e) {
  if (pointer_ != -2) return;  // one finger drives the stick
  pointer_ = e.id;
  if (background) {
    home_ = background->anchoredPosition;  // where it goes back to on release
    if (floating) background->SetScreenCenter(e.position);
    // Read after the move, so the centre is the base's new one.
    Rect2D r = background->ScreenRect();
    centre_ = {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
  } else {
    centre_ = e.position;
  }
  // On a fixed base, an off-centre press deflects at once.
  OnDrag(e);
}

void VirtualJoystick::OnDrag(const PointerEvent& e) {
  if (e.id != pointer_) return;
  float radius = background ? background->ScreenRect().w * 0.5f : 0.0f;
  Vec2 offset = e.position - centre_;
  input_ = Deflection(offset, radius, deadZone);
  if (handle && radius > 0.0f) {
    float reach = radius * Clamp01(handleRange);
    float len = glm::length(offset);
    Vec2 knob = len > reach && len > 0.0f ? offset / len * reach : offset;
    handle->SetScreenCenter(centre_ + knob);
  }
}

void VirtualJoystick::OnPointerUp(const PointerEvent& e) {
  if (e.id == pointer_) Release();
}

void VirtualJoystick::OnDisable() { Release(); }

void VirtualJoystick::Release() {
  pointer_ = -2;
  input_ = Vec2(0.0f);
  if (background && floating) background->anchoredPosition = home_;
  if (handle && background) {
    Rect2D r = background->ScreenRect();
    handle->SetScreenCenter({r.x + r.w * 0.5f, r.y + r.h * 0.5f});
  }
}

}  // namespace zel
