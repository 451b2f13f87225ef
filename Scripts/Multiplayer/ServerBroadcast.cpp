/*
 * Builds the host's answer to a discovery request: the wire overload reads the request, passes it
 * to the typed one and writes out the result. Name and map are looked up for each request, so a
 * change shows in the next answer.
 */
#include "Scripts/Multiplayer/ServerBroadcast.h"

#include "Scripts/Multiplayer/PeerText.h"
#include "Scripts/SaveGame/SettingKeys.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"

namespace Zelvarra {

DiscoveryResponse ServerBroadcast::ProcessRequest(const DiscoveryRequest&, const zel::Endpoint&) {
  DiscoveryResponse d;
  const std::string name =
      nameOverride ? *nameOverride : engine().GetSystem<zel::Settings>().store().GetString(SettingKeys::kPlayerName, "");
  // Browsers drop a longer name with the whole answer: better a cut name than an unseen host.
  d.playerName = PeerText::CutToBytes(name, DiscoveryResponse::kMaxNameBytes);
  // Without a game record the map goes out as 0.
  d.mapIndex = gameData ? gameData->currentMap : 0;
  d.version = engine().GetSystem<zel::Device>().Version();
  return d;
}

bool ServerBroadcast::ProcessRequest(zel::WireReader& r, const zel::Endpoint& from, zel::WireWriter& answer) {
  auto request = DiscoveryRequest::Read(r);
  // A request that cannot be read leaves the answer unwritten.
  if (!request) return false;
  ProcessRequest(*request, from).Write(answer);
  return true;
}

}  // namespace Zelvarra
