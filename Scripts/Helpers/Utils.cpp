/*
 * Shared helpers for money text, rounding, waits, child nodes, canvas positions and texture
 * scaling. They hold no state except a table of waits that grows by one entry for each new
 * duration. Resizing goes through the GPU when there is one and is computed on the CPU otherwise.
 */
#include "Scripts/Helpers/Utils.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/ui/UiRect.h"

namespace Zelvarra {

std::string Utils::ToBRL(int value) {
  // Widened first, so that negating the smallest int does not overflow.
  long long v = value;
  bool negative = v < 0;
  unsigned long long a = negative ? static_cast<unsigned long long>(-v) : static_cast<unsigned long long>(v);
  std::string digits = std::to_string(a);
  std::string grouped;
  int count = 0;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    // Digits are added from the right, with a point before each further group of three: 1234567
    // becomes 1.234.567.
    if (count > 0 && count % 3 == 0) grouped.insert(grouped.begin(), '.');
    grouped.insert(grouped.begin(), *it);
    ++count;
  }
  return std::string(negative ? "-" : "") + "R$\u00A0" + grouped + ",00";
}

float Utils::RoundF2(float value) {
  volatile float scaled = value * 100.0f;  // the single-precision product, as stored
  float r = std::nearbyintf(scaled);       // the default rounding mode takes halves to even
  return r / 100.0f;
}

zel::Vec3 Utils::RoundV3(const zel::Vec3& v) { return {RoundF2(v.x), RoundF2(v.y), RoundF2(v.z)}; }

// The returned reference stays valid until the program shuts down, since entries are never removed
// from the table.
const zel::Wait& Utils::GetWait(float time) {
  static std::map<float, std::unique_ptr<zel::Wait>> waitDic;
  auto& slot = waitDic[time];
  if (!slot) slot = std::make_unique<zel::Wait>(time);
  return *slot;
}

void Utils::DeleteAllChildren(zel::Node* t) {
  if (!t) return;
  for (size_t i = 0; i < t->ChildCount(); ++i) t->engine().Destroy(t->Child(i));
}

void Utils::RenameAllChildren(zel::Node* t, const std::string& name) {
  if (!t) return;
  for (size_t i = 0; i < t->ChildCount(); ++i) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "_%03zu", i);
    t->Child(i)->name = name + suffix;
  }
}

zel::Vec2 Utils::GetWorldPositionOfCanvasElement(const zel::UiRect& element) {
  const zel::Rect2D r = element.ScreenRect();
  const zel::Vec2 screen{r.x + r.w * element.pivot.x, r.y + r.h * element.pivot.y};
  const zel::Camera* cam = element.engine().GetSystem<zel::RenderSystem>().MainCamera();
  // Without a main camera the result is the pivot in screen units, not a world position.
  if (!cam) return screen;
  const zel::Ray ray = cam->ScreenPointToRay(screen);
  // A ray along the plane or pointing away from it has no point on it.
  if (std::abs(ray.direction.z) < 1e-6f) return {0, 0};
  // Solves for z = 0 along the ray: from z = -10 with a direction z of 0.5, t is 20.
  const float t = -ray.origin.z / ray.direction.z;
  if (t < 0) return {0, 0};
  const zel::Vec3 p = ray.origin + ray.direction * t;
  return {p.x, p.y};
}

std::unique_ptr<zel::Texture> Utils::Resize(zel::Engine& engine, const zel::Texture& tex, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  auto out = std::make_unique<zel::Texture>(width, height, zel::TextureFormat::RGBA8, true);
  auto& render = engine.GetSystem<zel::RenderSystem>();
  if (render.HasGpu()) {
    zel::RenderTexture* rt = render.GetTemporary(width, height, 24);
    // The caller's target stays the active one: a resize is no reason to redirect later reads.
    zel::RenderTexture* before = render.ActiveTarget();
    render.Blit(&tex, rt);
    render.SetActiveTarget(rt);
    render.ReadPixels(*out, 0, 0, width, height);
    render.SetActiveTarget(before);
    render.ReleaseTemporary(rt);
  } else {
    // Bilinear at each target pixel's centre, edges clamped, as the scaled draw samples.
    std::vector<zel::Color> px(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Halving a width of 4 puts target pixel 0 at 0.5, an even mix of source pixels 0 and 1.
        // Doubling a width of 2 puts it at -0.25, where floor gives -1 and a weight of 0.75
        // towards pixel 0; a plain cast would give 0 and a negative weight.
        const float sx = (x + 0.5f) * tex.width() / width - 0.5f, sy = (y + 0.5f) * tex.height() / height - 0.5f;
        const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
        const float fx = sx - x0, fy = sy - y0;
        const zel::Color c = (tex.GetPixel(x0, y0) * (1 - fx) + tex.GetPixel(x0 + 1, y0) * fx) * (1 - fy) +
                             (tex.GetPixel(x0, y0 + 1) * (1 - fx) + tex.GetPixel(x0 + 1, y0 + 1) * fx) * fy;
        px[static_cast<size_t>(y) * width + x] = c;
      }
    out->SetPixels(px);
  }
  out->Apply();
  return out;
}

}  // namespace Zelvarra
