#pragma once
/// An animation clip: keyframes of bones' local rotation and position, and float curves that
/// drive the animator parameters of the same name. Loaded from JSON under assets/anim/ (format
/// in docs/anim.md); bones are named by path relative to the animator's node.
#include <string>
#include <vector>

#include "platform/core/AssetStore.h"
#include "platform/core/Curve.h"
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"
#include "platform/core/Result.h"

namespace zel {

struct RotationKey {
  /// Seconds from the clip's start.
  float time = 0;
  /// Local rotation of the bone (authored as Euler degrees or a quaternion).
  Quat value{1, 0, 0, 0};
  ZEL_FIELDS(time, value)
};

struct PositionKey {
  /// Seconds from the clip's start.
  float time = 0;
  /// Local position of the bone, metres.
  Vec3 value{0};
  ZEL_FIELDS(time, value)
};

/// The keys of one bone; either list may be empty (that channel is not animated).
struct BoneTrack {
  /// Path of the bone below the animator's node ("Hips/Spine/Chest").
  std::string bone;
  /// Keys in increasing time; rotations are interpolated spherically.
  std::vector<RotationKey> rotation;
  /// Keys in increasing time; positions are interpolated linearly.
  std::vector<PositionKey> position;
  ZEL_FIELDS(bone, rotation, position)

  Quat SampleRotation(float t) const;
  Vec3 SamplePosition(float t) const;
};

/// A float curve written into the animator parameter `parameter` while the clip plays.
struct ParameterCurve {
  std::string parameter;
  /// Value over clip time in seconds.
  Curve curve;
  ZEL_FIELDS(parameter, curve)
};

class AnimationClip : public Asset {
 public:
  /// Seconds; 0 means the time of the last key.
  float length = 0;
  /// Looping clips wrap; others hold their last pose.
  bool loop = true;
  std::vector<BoneTrack> tracks;
  std::vector<ParameterCurve> curves;
  ZEL_FIELDS(length, loop, tracks, curves)

  /// Checks the keys and fills in the length; safe to call more than once.
  Result<void> Prepare();
  bool prepared() const { return prepared_; }
  /// Clip time in seconds at a normalised time (wrapped when looping, clamped otherwise).
  float TimeAt(float normalizedTime) const;
  /// The clip as data loaded from `path` and prepared (cached by the asset store).
  static Result<AnimationClip*> Load(AssetStore& store, const std::string& path);

 private:
  bool prepared_ = false;
};

}  // namespace zel
