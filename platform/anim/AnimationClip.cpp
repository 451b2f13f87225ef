/*
 * Checks an animation clip once and then samples its keys by time. Load gets the clip from the
 * asset store and runs Prepare, which establishes the key order that sampling relies on. TimeAt
 * turns a normalised time into clip seconds, and the Sample methods turn seconds into one bone's
 * rotation or position.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <set>

#include "platform/core/FieldReader.h"

namespace zel {

namespace {

template <class K>
Result<void> CheckKeys(const std::vector<K>& keys, const std::string& where) {
  for (size_t i = 0; i < keys.size(); ++i) {
    // Written as a negated test so that a NaN time fails as well.
    if (!(keys[i].time >= 0.0f)) return Error{where + "[" + std::to_string(i) + "]: key time must be 0 or more"};
    // Equal times are refused too, which keeps the divisor b.time - a.time above zero when
    // sampling.
    if (i > 0 && !(keys[i].time > keys[i - 1].time))
      return Error{where + "[" + std::to_string(i) + "]: keys must be in increasing time"};
  }
  return {};
}

// Index of the last key at or before t (keys non-empty, sorted).
template <class K>
size_t Segment(const std::vector<K>& keys, float t) {
  // Finds the first key after t, one past the wanted key: with keys at 0, 1 and 2, a t of 1.5
  // finds index 2 and returns 1. A t before the first key also returns 0.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const K& k) { return x < k.time; });
  return it == keys.begin() ? 0 : static_cast<size_t>(it - keys.begin()) - 1;
}

}  // namespace

Quat BoneTrack::SampleRotation(float t) const {
  if (rotation.empty()) return Quat(1, 0, 0, 0);
  size_t i = Segment(rotation, t);
  // Holds the last key's value after the end and the first key's value before the start.
  if (i + 1 >= rotation.size() || t <= rotation[i].time) return rotation[i].value;
  const RotationKey& a = rotation[i];
  const RotationKey& b = rotation[i + 1];
  return glm::slerp(a.value, b.value, (t - a.time) / (b.time - a.time));
}

Vec3 BoneTrack::SamplePosition(float t) const {
  if (position.empty()) return Vec3(0.0f);
  size_t i = Segment(position, t);
  if (i + 1 >= position.size() || t <= position[i].time) return position[i].value;
  const PositionKey& a = position[i];
  const PositionKey& b = position[i + 1];
  // With keys at 1 and 3 seconds, a t of 1.5 lies (1.5 - 1) / (3 - 1) = 0.25 of the way from a to
  // b.
  return a.value + (b.value - a.value) * ((t - a.time) / (b.time - a.time));
}

Result<void> AnimationClip::Prepare() {
  if (prepared_) return {};
  if (!(length >= 0.0f)) return Error{"length must be 0 or more"};
  float last = 0;
  std::set<std::string> seen;
  for (size_t i = 0; i < tracks.size(); ++i) {
    const BoneTrack& tr = tracks[i];
    std::string where = "tracks[" + std::to_string(i) + "]";
    if (tr.bone.empty()) return Error{where + ": a track needs a bone path"};
    if (!seen.insert(tr.bone).second) return Error{where + ": bone '" + tr.bone + "' has two tracks"};
    if (auto r = CheckKeys(tr.rotation, where + ".rotation"); !r) return r;
    if (auto r = CheckKeys(tr.position, where + ".position"); !r) return r;
    if (!tr.rotation.empty()) last = std::max(last, tr.rotation.back().time);
    if (!tr.position.empty()) last = std::max(last, tr.position.back().time);
  }
  for (size_t i = 0; i < curves.size(); ++i) {
    if (curves[i].parameter.empty()) return Error{"curves[" + std::to_string(i) + "]: a curve needs a parameter name"};
    if (!curves[i].curve.empty()) last = std::max(last, curves[i].curve.keys.back().time);
  }
  // Slerp needs unit quaternions. This waits until the checks have passed, so a rejected clip is
  // left unchanged.
  for (auto& tr : tracks)
    for (auto& k : tr.rotation) k.value = glm::normalize(k.value);
  if (length == 0.0f) length = last;
  prepared_ = true;
  return {};
}

float AnimationClip::TimeAt(float normalizedTime) const {
  if (length <= 0.0f) return 0.0f;
  if (loop) {
    // Floor wraps negative times as well: -0.25 becomes 0.75. A time of exactly 1 wraps to 0.
    float f = normalizedTime - std::floor(normalizedTime);
    return f * length;
  }
  return Clamp01(normalizedTime) * length;
}

Result<AnimationClip*> AnimationClip::Load(AssetStore& store, const std::string& path) {
  if (!store.HasLoader(typeid(AnimationClip))) store.RegisterLoader<AnimationClip>(&FieldReader::LoadDataAsset<AnimationClip>);
  auto r = store.Load<AnimationClip>(path);
  if (!r) return Error{r.error()};
  // A cached clip that is already prepared returns at once, while one that failed is checked again
  // and fails again.
  if (auto p = r.value()->Prepare(); !p) return Error{path + ": " + p.error()};
  return r.value();
}

}  // namespace zel
