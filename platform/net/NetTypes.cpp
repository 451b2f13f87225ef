#include "platform/net/NetTypes.h"

#include "platform/core/TypeRegistry.h"
#include "platform/net/NetworkManager.h"
#include "platform/net/NetworkTransform.h"

namespace zel {

void RegisterNetTypes() {
  TypeRegistry::Register<NetworkManager>("NetworkManager");
  TypeRegistry::Register<NetworkTransform>("NetworkTransform");
}

}  // namespace zel
