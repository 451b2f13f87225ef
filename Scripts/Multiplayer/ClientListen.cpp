/*
 * Turns discovery answers into list entries and lobby redraws. The overload that takes the reader
 * decodes and filters, then hands accepted answers to the one that stores them; rejected ones are
 * logged and leave the list unchanged.
 */
#include "Scripts/Multiplayer/ClientListen.h"

#include "Scripts/Multiplayer/LobbyUI.h"
#include "platform/core/Log.h"

namespace Zelvarra {

// The list is emptied first, even if discovery then fails to start.
bool ClientListen::StartListening() {
  discoveredServers.clear();
  return StartDiscovery();
}

void ClientListen::StopListening() { StopDiscovery(); }

void ClientListen::ProcessResponse(const DiscoveryResponse& response, const zel::Endpoint& endpoint) {
  const std::string address = endpoint.AddressText();
  discoveredServers[address] = response;
  zel::Log::Info("Servidor encontrado em " + address + ": nome '" + response.playerName + "', mapa " +
                 std::to_string(response.mapIndex) + ", versão " + response.version);
  if (lobbyUI) lobbyUI->UpdateUI();
}

void ClientListen::ProcessResponse(zel::WireReader& r, const zel::Endpoint& from) {
  auto response = DiscoveryResponse::Read(r);
  if (!response) {
    LogDropped(from, response.error());
    return;
  }
  // Entries never expire: a flood of made-up senders must not grow the list without end.
  if (discoveredServers.size() >= kMaxServers && !discoveredServers.contains(from.AddressText())) {
    // Only new addresses end here; a listed host can still update its entry when the list is full.
    LogDropped(from, "lista de servidores cheia");
    return;
  }
  ProcessResponse(*response, from);
}

}  // namespace Zelvarra
