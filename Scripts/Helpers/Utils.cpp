#include "Scripts/Helpers/Utils.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"

namespace Zelvarra {

std::string Utils::ToBRL(int value) {
  long long v = value;
  bool negative = v < 0;
  unsigned long long a = negative ? static_cast<unsigned long long>(-v) : static_cast<unsigned long long>(v);
  std::string digits = std::to_string(a);
  std::string grouped;
  int count = 0;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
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

}  // namespace Zelvarra
