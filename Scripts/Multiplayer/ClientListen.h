#pragma once
// The browsing player's side of LAN discovery: broadcasts requests and keeps the latest answer
// of each host, keyed by the host's address, for the lobby to list.
#include <map>
#include <string>

#include "Scripts/Multiplayer/DiscoveryRequest.h"
#include "Scripts/Multiplayer/DiscoveryResponse.h"
#include "platform/net/NetworkDiscovery.h"

namespace Zelvarra {

class LobbyUI;

class ClientListen : public zel::NetworkDiscovery {
 public:
  /// Asked to redraw on every answer (may be absent).
  LobbyUI* lobbyUI = nullptr;
  /// Host address (dotted) → its latest answer. Cleared only by StartListening.
  std::map<std::string, DiscoveryResponse> discoveredServers;
  ZEL_FIELDS(handshake, listenPort, requestInterval, activeRequests, broadcastAddress, lobbyUI)

  /// Most hosts kept; answers from further addresses are dropped.
  static constexpr size_t kMaxServers = 64;

  /// Clears the list and starts browsing: a request now and every requestInterval.
  bool StartListening();
  void StopListening();
  DiscoveryRequest GetRequest() const { return {}; }
  /// Keeps `response` as the latest from `endpoint`'s address, logs it and redraws the lobby.
  void ProcessResponse(const DiscoveryResponse& response, const zel::Endpoint& endpoint);

 protected:
  void ProcessResponse(zel::WireReader& r, const zel::Endpoint& from) override;
};

}  // namespace Zelvarra
