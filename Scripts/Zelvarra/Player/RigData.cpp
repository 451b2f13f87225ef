#include "Scripts/Zelvarra/Player/RigData.h"

#include "platform/core/FieldReader.h"

namespace Zelvarra {

RigData::RigData()
    : hips(kAnimStateCount, zel::Vec3(0.0f)),
      hipsRot(kAnimStateCount, zel::Quat(1, 0, 0, 0)),
      lhand(kAnimStateCount, zel::Vec3(0.0f)),
      lhandhint(kAnimStateCount, zel::Vec3(0.0f)),
      lhandRot(kAnimStateCount, zel::Quat(1, 0, 0, 0)),
      rhand(kAnimStateCount, zel::Vec3(0.0f)),
      rhandhint(kAnimStateCount, zel::Vec3(0.0f)),
      rhandRot(kAnimStateCount, zel::Quat(1, 0, 0, 0)),
      lfoot(kAnimStateCount, zel::Vec3(0.0f)),
      lfoothint(kAnimStateCount, zel::Vec3(0.0f)),
      lfootRot(kAnimStateCount, zel::Quat(1, 0, 0, 0)),
      rfoot(kAnimStateCount, zel::Vec3(0.0f)),
      rfoothint(kAnimStateCount, zel::Vec3(0.0f)),
      rfootRot(kAnimStateCount, zel::Quat(1, 0, 0, 0)) {}

void RigData::ResetRotation() {
  for (auto& q : hipsRot) q = zel::Quat(1, 0, 0, 0);
}

namespace {
struct SizeCheck {
  std::string bad;
  template <class T>
  void operator()(const char* name, std::vector<T>& v) {
    if (bad.empty() && v.size() != static_cast<size_t>(kAnimStateCount))
      bad = std::string(name) + " has " + std::to_string(v.size()) + " entries, not " +
            std::to_string(kAnimStateCount);
  }
};
}  // namespace

zel::Result<void> RigData::Validate() const {
  SizeCheck check;
  const_cast<RigData*>(this)->ReflectFields(check);
  if (!check.bad.empty()) return zel::Error{check.bad};
  return {};
}

zel::Result<std::unique_ptr<RigData>> RigData::LoadAsset(zel::Engine& engine, const std::string& path) {
  auto r = zel::FieldReader::LoadDataAsset<RigData>(engine, path);
  if (!r) return zel::Error{r.error()};
  // Every state indexes every array; a short array would read past its end in a ride.
  if (auto ok = r.value()->Validate(); !ok) return zel::Error{path + ": " + ok.error()};
  return std::move(r.value());
}

}  // namespace Zelvarra
