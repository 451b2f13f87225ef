/*
 * Turns the device's safe area from pixels into anchor fractions of the screen and sets them on a
 * rectangle.
 */
#include "Scripts/UI/Canvas/SafeArea.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/device/Device.h"

namespace Zelvarra {

void SafeArea::OnCreate() {
  if (!safezone) safezone = node()->GetComponent<zel::UiRect>();
  ApplySafeArea();
}

void SafeArea::ApplySafeArea() {
  if (!safezone) return;
  auto& device = engine().GetSystem<zel::Device>();
  const zel::Rect2D area = device.SafeArea();
  const zel::Vec2 screen = device.ScreenSize();
  if (screen.x <= 0 || screen.y <= 0) return;
  // The larger inset wins: on a 2000-pixel-wide screen a margin of 50 gives 0.025, but a safe area
  // starting at x = 100 gives 0.05.
  const float m = static_cast<float>(defaultMarginHorizontal) / screen.x;
  const zel::Vec2 lo{std::max(area.x / screen.x, m), area.y / screen.y};
  const zel::Vec2 hi{std::min((area.x + area.w) / screen.x, 1.0f - m), (area.y + area.h) / screen.y};
  safezone->SetAnchors(lo, hi);
  safezone->SetOffsets({0, 0}, {0, 0});
}

}  // namespace Zelvarra
