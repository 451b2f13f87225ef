/*
 * Puts the two rider-skin behaviours into the type registry under string names, then registers the
 * menu actions of SkinStorage.
 */
#include "Scripts/SkinGen/SkinTypes.h"

#include "Scripts/SkinGen/SkinRead.h"
#include "Scripts/SkinGen/SkinStorage.h"
#include "platform/core/TypeRegistry.h"

namespace Zelvarra {

void RegisterSkinTypes() {
  zel::TypeRegistry::Register<SkinStorage>("SkinStorage");
  zel::TypeRegistry::Register<SkinRead>("SkinRead");
  SkinStorage::RegisterActions();
}

}  // namespace Zelvarra
