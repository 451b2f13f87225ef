#pragma once
// The host's side of LAN discovery: answers every valid request with the stored player name,
// the current map and the game's version. Started when a game is hosted on the network.
#include <optional>
#include <string>

#include "Scripts/GameData/GameData.h"
#include "Scripts/Multiplayer/DiscoveryRequest.h"
#include "Scripts/Multiplayer/DiscoveryResponse.h"
#include "platform/net/NetworkDiscovery.h"

namespace Zelvarra {

class ServerBroadcast : public zel::NetworkDiscovery {
 public:
  /// The shared game record (its currentMap goes into each answer).
  GameData* gameData = nullptr;
  ZEL_FIELDS(handshake, listenPort, requestInterval, activeRequests, broadcastAddress, gameData)
  /// Answered instead of the stored name: the host rides under another one (--name).
  std::optional<std::string> nameOverride;

  // Phones hold a Wi-Fi multicast lock while answering; a desktop receives broadcasts without
  // one, so there is nothing to take or release here.

  /// The answer to `request` from `endpoint`: the stored "playername" (empty when none; a
  /// longer one cut to what browsers accept), gameData's currentMap and the version.
  DiscoveryResponse ProcessRequest(const DiscoveryRequest& request, const zel::Endpoint& endpoint);
  DiscoveryRequest GetRequest() const { return {}; }
  /// Answers are not for the host.
  void ProcessResponse(const DiscoveryResponse&, const zel::Endpoint&) {}

 protected:
  bool ProcessRequest(zel::WireReader& r, const zel::Endpoint& from, zel::WireWriter& answer) override;
};

}  // namespace Zelvarra
