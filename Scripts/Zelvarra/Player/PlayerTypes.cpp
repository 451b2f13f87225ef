/*
 * Enters the rider's component types in the type registry under string names and makes
 * RigData::LoadAsset the default loader for RigData assets.
 */
#include "Scripts/Zelvarra/Player/PlayerTypes.h"

#include "Scripts/SandBox/BikeDummy.h"
#include "Scripts/SandBox/PlayerDummy.h"
#include "Scripts/Zelvarra/Player/Pose/BikePoseEdit.h"
#include "Scripts/Zelvarra/Player/Pose/VisGrip.h"
#include "Scripts/Zelvarra/Player/RiderMesh.h"
#include "Scripts/Zelvarra/Player/RigData.h"
#include "Scripts/Zelvarra/Player/ZelPlayer.h"
#include "Scripts/Zelvarra/Player/ZelRagdoll.h"
#include "platform/anim/AnimTypes.h"
#include "platform/core/AssetStore.h"
#include "platform/core/TypeRegistry.h"

namespace Zelvarra {

void RegisterPlayerTypes() {
  using zel::TypeRegistry;
  zel::RegisterAnimTypes();
  // The string is given separately from the class, so renaming the class does not change the
  // registered name.
  TypeRegistry::Register<ZelPlayer>("ZelPlayer");
  TypeRegistry::Register<ZelRagdoll>("ZelRagdoll");
  TypeRegistry::Register<RiderMesh>("RiderMesh");
  TypeRegistry::Register<BikeDummy>("BikeDummy");
  TypeRegistry::Register<PlayerDummy>("PlayerDummy");
  TypeRegistry::Register<BikePoseEdit>("BikePoseEdit");
  TypeRegistry::Register<VisGrip>("VisGrip");
  // LoadAsset fails on an array of the wrong length, so a RigData loaded through it has an entry
  // for every state.
  zel::AssetStore::RegisterDefaultLoader<RigData>(&RigData::LoadAsset);
}

}  // namespace Zelvarra
