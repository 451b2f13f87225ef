/*
 * Enters the discovery behaviours and the lobby in the type registry under text names, then
 * registers the lobby's actions, which use the same "LobbyUI" name as its type entry.
 */
#include "Scripts/Multiplayer/DiscoveryTypes.h"

#include "Scripts/Multiplayer/ClientListen.h"
#include "Scripts/Multiplayer/LobbyUI.h"
#include "Scripts/Multiplayer/LocalDiscovery.h"
#include "Scripts/Multiplayer/ServerBroadcast.h"
#include "platform/core/TypeRegistry.h"

namespace Zelvarra {

void RegisterDiscoveryTypes() {
  using zel::TypeRegistry;
  TypeRegistry::Register<ServerBroadcast>("ServerBroadcast");
  TypeRegistry::Register<ClientListen>("ClientListen");
  TypeRegistry::Register<LocalDiscovery>("LocalDiscovery");
  TypeRegistry::Register<LobbyUI>("LobbyUI");
  LobbyUI::RegisterActions();
}

}  // namespace Zelvarra
