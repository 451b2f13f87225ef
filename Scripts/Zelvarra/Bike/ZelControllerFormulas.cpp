// The bike's per-step formulas (tables, gears, grip, lean, wheelie factors).
#include <cmath>

#include "Scripts/Zelvarra/Bike/ZelController.h"

namespace Zelvarra {

using zel::Clamp;
using zel::Clamp01;

// A count of zero or less gives an empty table. With 4 gears and a top of 150, the raw limits
// 37.5, 75, 112.5 and 150 become 37, 75, 112 and 150.
std::vector<float> ZelController::BuildGearTable(int count, float top) {
  std::vector<float> table(count > 0 ? static_cast<size_t>(count) : 0);
  for (int i = 0; i < count; ++i) {
    float share = 1.0f / static_cast<float>(count);
    float upper = share * static_cast<float>(i + 1);
    upper = upper * top;
    table[static_cast<size_t>(i)] = std::floor(upper);
  }
  return table;
}

int ZelController::VisualGearFor(const std::vector<float>& table, float speed) {
  const int n = static_cast<int>(table.size());
  int g = 0;
  // The last match wins, so the limits must ascend. With limits 37, 75, 112 and 150, a speed of 36
  // already shows index 1, because each change comes 2 km/h early.
  for (int i = 0; i < n; ++i)
    if (speed > table[static_cast<size_t>(i)] - 2.0f) g = std::min(i + 1, n - 1);
  return g;
}

float ZelController::BaseRpmFor(float speed, float g) {
  if (g == 0.0f) return 0.1f;
  return Clamp(speed / g, 0.1f, 1.0f);
}

int ZelController::GearFor(float frac, int count) {
  // Clamped before the cast (a NaN fraction reads as 0): a float beyond int's range has no int.
  frac = frac > 0.0f ? std::min(frac, 1.0f) : 0.0f;
  // The cap matters only at a fraction of 1: with 4 gears, 0.5 gives gear 3, while 1.0 would give
  // 5.
  return std::min(static_cast<int>(std::floor(frac * static_cast<float>(count))) + 1, count);
}

float ZelController::GearRatioFor(float speedMs, int count, int gear) {
  float n = static_cast<float>(count);
  // Each gear ramps from 0 to 1 over `count` m/s. With 4 gears, gear 2 starts at 4 m/s and is full
  // at 8.
  return Clamp01((speedMs + n) / n - static_cast<float>(gear));
}

float ZelController::DriveFactor(float speed, float top) {
  // The negated test also sends a NaN speed here, so it yields no drive.
  if (!(speed < top)) return 0.0f;
  float frac = top == 0.0f ? 0.0f : Clamp(speed / top, 0.0f, 1.0f);
  return 0.6f + 0.4f * (1.0f - frac);
}

zel::Quat ZelController::BarRotation(float animationSteer, float psi) {
  if (animationSteer == 0.0f) return zel::AngleAxis(psi, zel::kUp);
  zel::Quat a = zel::AngleAxis(animationSteer, zel::kUp);
  zel::Quat b = zel::AngleAxis(psi, zel::kUp);
  // A quaternion and its negative are the same turn; matching signs makes the normalised sum the
  // short-way midpoint, so 20 and 10 degrees give 15.
  if (glm::dot(a, b) < 0.0f) b = -b;
  return glm::normalize(zel::Quat(a.w + b.w, a.x + b.x, a.y + b.y, a.z + b.z));
}

zel::Vec2 ZelController::GripForSpeed(const zel::Vec2& authored, float speed) {
  float k = Clamp01(1.0f - Clamp01((speed - 10.0f) / 30.0f));
  return authored + (1.25f * authored - authored) * k;
}

float ZelController::LeanTargetFor(float leanValue, float speed, float mod45) {
  float l = -leanValue * Clamp01(speed / 30.0f);
  // A curve value of 40 at 15 km/h gives -20 degrees, halved to -10 when mod45 is 1.
  return zel::Lerp(l, 0.5f * l, mod45);
}

ZelController::WheelieFactors ZelController::WheelieFactorsFor(float p) {
  // The values are matched to the struct's fields by position. A pitch of 45 gives 1, 0.5, 0 and
  // 0.
  return {Clamp01((p - 5.0f) / 40.0f), Clamp01((p - 30.0f) / 30.0f), Clamp01((p - 45.0f) / 45.0f),
          Clamp01((p - 90.0f) / 10.0f)};
}

float ZelController::WheeliePitchShare(const zel::Curve& curve, float p) {
  return curve.empty() ? 1.0f : std::max(curve.Evaluate(p), 0.0f);
}

float ZelController::RampThrottle(float smt, float throttle, float dt) {
  return zel::MoveTowards(smt, Clamp(throttle, -1.0f, 1.0f), 4.0f * dt);
}

}  // namespace Zelvarra
