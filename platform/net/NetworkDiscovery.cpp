/*
 * Finds games on the local network by broadcasting requests, or answers such requests, over one
 * UDP socket. The two roles exclude each other: starting either one first closes the socket and
 * clears both flags. OnUpdate drains the socket through Poll, which checks the handshake and
 * passes the body to ProcessRequest or ProcessResponse by role. While discovering with
 * activeRequests on, it also repeats the request at each interval until a client is connected.
 */
#include "platform/net/NetworkDiscovery.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/net/NetworkManager.h"
#include "platform/net/NetworkSystem.h"

namespace zel {

NetworkDiscovery::~NetworkDiscovery() = default;

// The handshake takes the first 8 bytes. The returned body points into the datagram's own buffer,
// so it must be used before that buffer is filled again.
std::optional<std::span<const uint8_t>> NetworkDiscovery::ReadHeader(std::span<const uint8_t> datagram,
                                                                      int64_t expected) {
  WireReader r(datagram);
  int64_t h = r.ReadInt64();
  if (!r.ok() || h != expected) return std::nullopt;
  return datagram.subspan(8);
}

bool NetworkDiscovery::StartAdvertising() {
  StopDiscovery();
  // The range is checked before the cast to 16 bits, where 65536 would turn into 0.
  if (listenPort < 1 || listenPort > 65535 || !socket_.Open(static_cast<uint16_t>(listenPort), true, true)) {
    Log::Error("Descoberta: não foi possível abrir a porta " + std::to_string(listenPort));
    return false;
  }
  socket_.SetMulticastLoop(false);
  advertising_ = true;
  return true;
}

bool NetworkDiscovery::StartDiscovery() {
  StopDiscovery();
  // Port 0 lets the system pick a free port; answers come back to it because the advertiser
  // replies to the sender's endpoint.
  if (!socket_.Open(0, false, true)) {
    Log::Error("Descoberta: não foi possível abrir um socket");
    return false;
  }
  socket_.SetMulticastLoop(false);
  // Taken once: the interfaces seen now are where this socket's requests can go.
  interfaceBroadcasts_ = UdpSocket::InterfaceBroadcastAddresses();
  discovering_ = true;
  requestsSent = 0;
  if (activeRequests) SendRequest();
  // The floor of 0.1 keeps a zero or negative interval from sending a request every frame.
  nextRequest_ = engine().time.unscaledTime + std::max(0.1f, requestInterval);
  return true;
}

void NetworkDiscovery::StopDiscovery() {
  socket_.Close();
  advertising_ = discovering_ = false;
}

void NetworkDiscovery::SendRequest() {
  if (!discovering_ || listenPort < 1 || listenPort > 65535) return;
  WireWriter w;
  w.WriteInt64(handshake);
  WriteRequest(w);
  uint32_t limited = 0xFFFFFFFFu;
  if (!broadcastAddress.empty() && !Endpoint::ParseAddress(broadcastAddress, limited)) {
    Log::Error("Descoberta: endereço de broadcast inválido " + broadcastAddress);
    // Set again because the failed parse was given this variable to write into.
    limited = 0xFFFFFFFFu;
  }
  std::vector<uint32_t> targets{limited};
  // An interface address equal to one already listed is skipped, so the same request does not go
  // there twice.
  for (uint32_t a : interfaceBroadcasts_)
    if (std::find(targets.begin(), targets.end(), a) == targets.end()) targets.push_back(a);
  // Any one may fail (255.255.255.255 has no route without a default gateway); the others still go.
  for (uint32_t a : targets) socket_.SendTo({a, static_cast<uint16_t>(listenPort)}, w.bytes());
  // Counts rounds, not datagrams: one request to three targets adds 1.
  ++requestsSent;
}

void NetworkDiscovery::Poll() {
  std::vector<uint8_t> buf;
  Endpoint from;
  bool truncated = false;
  // A bounded number per frame, so a flood cannot hold the frame.
  for (int i = 0; i < 64 && socket_.IsOpen() && socket_.Receive(buf, from, truncated, kMaxDatagram); ++i) {
    if (truncated) {
      LogDropped(from, "maior que " + std::to_string(kMaxDatagram) + " bytes");
      continue;
    }
    auto body = ReadHeader(buf, handshake);
    if (!body) {
      LogDropped(from, buf.size() < 8 ? "curto demais" : "handshake diferente");
      continue;
    }
    WireReader r(*body);
    if (advertising_) {
      WireWriter answer;
      // The answer opens with the same handshake, or the asking side's ReadHeader would drop it.
      answer.WriteInt64(handshake);
      if (ProcessRequest(r, from, answer)) socket_.SendTo(from, answer.bytes());
      else LogDropped(from, "pedido inválido");
    } else if (discovering_) {
      ProcessResponse(r, from);
    }
  }
}

void NetworkDiscovery::LogDropped(const Endpoint& from, const std::string& why) {
  Log::Warning("Descoberta: datagrama de " + from.AddressText() + " ignorado: " + why);
}

bool NetworkDiscovery::ClientConnected() {
  auto* net = engine().FindSystem<NetworkSystem>();
  if (!net) return false;
  return std::any_of(net->managers().begin(), net->managers().end(),
                     [](const NetworkManager* m) { return m->isClient() && m->isConnected(); });
}

void NetworkDiscovery::OnUpdate() {
  if (!advertising_ && !discovering_) return;
  Poll();
  // Poll may have handed an answer to code that stopped discovery, so the flag is read again here.
  // The connection is looked at only when a request is due.
  if (discovering_ && activeRequests && engine().time.unscaledTime >= nextRequest_) {
    // Already in a game: nothing left to look for.
    if (ClientConnected()) {
      StopDiscovery();
      return;
    }
    SendRequest();
    nextRequest_ = engine().time.unscaledTime + std::max(0.1f, requestInterval);
  }
}

void NetworkDiscovery::OnDestroy() { StopDiscovery(); }

}  // namespace zel
