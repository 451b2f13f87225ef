#pragma once
// The stored rider poses: one entry per AnimState in each array, local to the rig node each
// value drives (hip bone, foot targets and hints, grip nodes, elbow hints).
#include <string>
#include <vector>

#include "Scripts/Zelvarra/Player/AnimState.h"
#include "platform/core/AssetStore.h"
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"
#include "platform/core/Result.h"

namespace zel {
class Engine;
}

namespace Zelvarra {

class RigData : public zel::Asset {
 public:
  RigData();

  std::vector<zel::Vec3> hips;
  std::vector<zel::Quat> hipsRot;
  std::vector<zel::Vec3> lhand;
  std::vector<zel::Vec3> lhandhint;
  std::vector<zel::Quat> lhandRot;
  std::vector<zel::Vec3> rhand;
  std::vector<zel::Vec3> rhandhint;
  std::vector<zel::Quat> rhandRot;
  std::vector<zel::Vec3> lfoot;
  std::vector<zel::Vec3> lfoothint;
  std::vector<zel::Quat> lfootRot;
  std::vector<zel::Vec3> rfoot;
  std::vector<zel::Vec3> rfoothint;
  std::vector<zel::Quat> rfootRot;
  ZEL_FIELDS(hips, hipsRot, lhand, lhandhint, lhandRot, rhand, rhandhint, rhandRot, lfoot, lfoothint, lfootRot,
             rfoot, rfoothint, rfootRot)

  /// Every hip rotation becomes the identity.
  void ResetRotation();
  /// An error naming the first array that does not hold one entry per state.
  zel::Result<void> Validate() const;
  /// The asset loader: the JSON record, strict, and every array of eight entries. A file may
  /// start from another one, `"base": "rider/rider_poses.json"`, and then give either whole
  /// arrays or single states of an array by name or number, `"hips": {"TrickB": [0, -0.2, -0.5]}`,
  /// so a bike's own pose set holds only what differs.
  static zel::Result<std::unique_ptr<RigData>> LoadAsset(zel::Engine& engine, const std::string& path);
};

}  // namespace Zelvarra
