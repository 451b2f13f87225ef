/*
 * Loads the rider's stored poses from JSON and rejects a set whose arrays do not hold one entry
 * per animation state. LoadAsset has ReadMerged lay a file over the base files it names, reads the
 * merged record into the fields, then calls Validate. Failures are returned as errors that carry
 * the file path.
 */
#include "Scripts/Zelvarra/Player/RigData.h"

#include "platform/core/FieldReader.h"

namespace Zelvarra {

// All arrays start at full length, with zero positions and identity rotations.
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

// Resets the hips only; hand and foot rotations stay.
void RigData::ResetRotation() {
  for (auto& q : hipsRot) q = zel::Quat(1, 0, 0, 0);
}

namespace {
// Visitor for ReflectFields that keeps the first wrong length: "lhand" with 7 entries gives "lhand
// has 7 entries, not 8".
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
  // The cast is needed to call ReflectFields from a const method; SizeCheck only reads the sizes.
  const_cast<RigData*>(this)->ReflectFields(check);
  if (!check.bad.empty()) return zel::Error{check.bad};
  return {};
}

namespace {

using json = nlohmann::json;

// The state a key names: its enumeration name or its number; -1 for neither.
int StateOfKey(const std::string& key) {
  // "Riding" and "2" both give 2; the match is exact, so "02" gives -1.
  for (int i = 0; i < kAnimStateCount; ++i)
    if (key == AnimStateName(static_cast<AnimState>(i)) || key == std::to_string(i)) return i;
  return -1;
}

// The file's record with its base files applied, oldest first.
zel::Result<json> ReadMerged(zel::Engine& engine, const std::string& path, int depth) {
  // A few levels are plenty; more means a file that names itself through others.
  if (depth > 4) return zel::Error{path + ": \"base\" chain too long (a file that bases itself on itself?)"};
  auto text = engine.assets().ReadText(path);
  if (!text) return zel::Error{text.error()};
  // Exceptions are off, so bad syntax comes back as a discarded value.
  json j = json::parse(text.value(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return zel::Error{path + ": not a JSON object"};
  auto base = j.find("base");
  if (base == j.end()) return j;
  if (!base->is_string()) return zel::Error{path + ": \"base\" must be a file path"};
  // The base is merged completely first, so this file's values win over it.
  auto merged = ReadMerged(engine, base->get<std::string>(), depth + 1);
  if (!merged) return zel::Error{path + ": " + merged.error()};
  json out = std::move(merged.value());
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "base") continue;
    // A value that is not an object replaces the whole field. An object changes single states:
    // {"wheelie": v} sets entry 4 and keeps the others from the base.
    if (!it.value().is_object()) {
      out[it.key()] = it.value();
      continue;
    }
    // A field the base lacks is created as null here and so fails the array test.
    json& arr = out[it.key()];
    if (!arr.is_array())
      return zel::Error{path + ": field '" + it.key() + "': single states need the whole array in the base"};
    for (auto st = it.value().begin(); st != it.value().end(); ++st) {
      const int i = StateOfKey(st.key());
      // Bounded by the array's own size, since lengths are not validated until after the merge.
      if (i < 0 || static_cast<size_t>(i) >= arr.size())
        return zel::Error{path + ": field '" + it.key() + "': no state '" + st.key() + "'"};
      arr[static_cast<size_t>(i)] = st.value();
    }
  }
  return out;
}

}  // namespace

zel::Result<std::unique_ptr<RigData>> RigData::LoadAsset(zel::Engine& engine, const std::string& path) {
  auto j = ReadMerged(engine, path, 0);
  if (!j) return zel::Error{j.error()};
  auto a = std::make_unique<RigData>();
  zel::FieldReader r(j.value(), true, &engine);
  a->ReflectFields(r);
  r.CheckUnknown();
  if (r.failed()) return zel::Error{path + ": " + r.error()};
  // Every state indexes every array; a short array would read past its end in a ride.
  if (auto ok = a->Validate(); !ok) return zel::Error{path + ": " + ok.error()};
  return a;
}

}  // namespace Zelvarra
