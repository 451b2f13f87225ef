/*
 * Sorts mobile devices into tablets and phones by physical screen diagonal, or by model name when
 * the DPI is unknown.
 */
#include "Scripts/UI/Canvas/CanvasMode.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"

namespace Zelvarra {

bool CanvasMode::IsTablet() const {
  auto& device = engine().GetSystem<zel::Device>();
  if (!device.IsMobilePlatform()) return false;
  const float dpi = device.Dpi();
  // Tested before the divisions below, which need a positive DPI.
  if (dpi <= 0.0f) {
    zel::Log::Warning("DPI não disponível");
    std::string model = device.DeviceModel();
    std::transform(model.begin(), model.end(), model.begin(), [](unsigned char c) { return std::tolower(c); });
    // "tab" also covers "tablet".
    return model.find("tab") != std::string::npos || model.find("pad") != std::string::npos;
  }
  const zel::Vec2 px = device.ScreenSize();
  // 1200 x 1920 pixels at 240 DPI is 5 x 8 inches, a diagonal of about 9.4: a tablet.
  const float diagonal = std::sqrt((px.x / dpi) * (px.x / dpi) + (px.y / dpi) * (px.y / dpi));
  return diagonal >= TabletThresholdInches;
}

bool CanvasMode::IsPhone() const { return engine().GetSystem<zel::Device>().IsMobilePlatform() && !IsTablet(); }

}  // namespace Zelvarra
