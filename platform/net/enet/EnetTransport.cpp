/*
 * Runs the Transport interface on one ENet host, which either listens or holds a single outgoing
 * connection. Connections are known to callers by id: peers_ maps the id to the ENet peer, and
 * peer->data points back to a heap PeerInfo, so both must be set and cleared together. Poll drives
 * ENet, turns its events into TransportEvents queued in pending_, and hands them out one at a
 * time. Intercept runs inside that servicing and only marks peers that exceed the limits;
 * DropMarked disconnects them afterwards.
 */
#include "platform/net/enet/EnetTransport.h"

#include <enet/enet.h>

#include <cstring>

#include "platform/core/Log.h"

namespace zel::enet {
namespace {

// One ENet per process, initialised with the first transport.
struct EnetLibrary {
  EnetLibrary() { ok = enet_initialize() == 0; }
  ~EnetLibrary() { if (ok) enet_deinitialize(); }
  bool ok = false;
};
bool EnsureEnet() {
  // Initialised once, on the first call; a failed start is not retried, so later Listen and
  // Connect calls fail too.
  static EnetLibrary lib;
  return lib.ok;
}

// What we keep per ENet peer (in peer->data).
struct PeerInfo {
  ConnectionId id = 0;
  // Set by Intercept and acted on by DropMarked, once enet_host_service has returned.
  bool drop = false;
  // Becomes true when Poll sees the connect event; until then Send refuses and received packets
  // are discarded.
  bool connected = false;
};

PeerInfo* Info(ENetPeer* p) { return static_cast<PeerInfo*>(p->data); }

// Channel values are used directly as ENet channel ids, so this must cover each of them.
constexpr size_t kChannels = 2;

}  // namespace

EnetTransport::EnetTransport(TransportLimits limits) : limits_(limits) { EnsureEnet(); }
EnetTransport::~EnetTransport() { Close(); }

// Looks at each datagram before ENet does: fragments announce the whole message's length, so
// a peer asking us to hold more than the caps is marked for dropping and its datagram ignored.
// ENet alone would refuse such a fragment without telling anyone and keep the peer.
int EnetTransport::Intercept(_ENetHost* host, void*) {
  const uint8_t* d = host->receivedData;
  size_t n = host->receivedDataLength;
  if (n < 2) return 0;
  uint16_t peerWord = ENET_NET_TO_HOST_16(*reinterpret_cast<const enet_uint16*>(d));
  uint16_t flags = peerWord & ENET_PROTOCOL_HEADER_FLAG_MASK;
  uint16_t peerId = peerWord & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
  // A connection request carries a peer id beyond the peer table and is left to ENet. Compressed
  // commands cannot be walked as they stand.
  if (peerId >= host->peerCount || (flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED)) return 0;
  ENetPeer* peer = &host->peers[peerId];
  // Peer ids are just table indices, so the sender's address must match too before a datagram can
  // count against that peer.
  if (!peer->data || peer->address.host != host->receivedAddress.host ||
      peer->address.port != host->receivedAddress.port)
    return 0;
  // The header is the 2-byte peer word, plus 2 bytes of sent time when flagged.
  size_t pos = (flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
  while (pos + sizeof(ENetProtocolCommandHeader) <= n) {
    uint8_t cmd = d[pos] & ENET_PROTOCOL_COMMAND_MASK;
    size_t size = enet_protocol_command_size(cmd);
    if (size == 0 || pos + size > n) return 0;
    // Copied out because a command may start at an unaligned offset in the datagram.
    ENetProtocol proto;
    std::memcpy(&proto, d + pos, size);
    size_t payload = 0;
    if (cmd == ENET_PROTOCOL_COMMAND_SEND_FRAGMENT || cmd == ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT) {
      size_t total = ENET_NET_TO_HOST_32(proto.sendFragment.totalLength);
      payload = ENET_NET_TO_HOST_16(proto.sendFragment.dataLength);
      // With the default limits, a fragment announcing 400000 bytes exceeds the 327680 maximum at
      // once. One announcing 200000 passes that test but is refused when 900000 bytes are already
      // waiting, since 1100000 is over 1048576.
      if (total > host->maximumPacketSize ||
          peer->totalWaitingData + total > host->maximumWaitingData) {
        Info(peer)->drop = true;
        return 1;
      }
    } else if (cmd == ENET_PROTOCOL_COMMAND_SEND_RELIABLE) {
      payload = ENET_NET_TO_HOST_16(proto.sendReliable.dataLength);
    } else if (cmd == ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE) {
      payload = ENET_NET_TO_HOST_16(proto.sendUnreliable.dataLength);
    } else if (cmd == ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED) {
      payload = ENET_NET_TO_HOST_16(proto.sendUnsequenced.dataLength);
    }
    pos += size + payload;
  }
  return 0;
}

bool EnetTransport::Listen(uint16_t port, int maxConnections) {
  Close();
  if (!EnsureEnet()) return false;
  ENetAddress addr{};
  addr.host = ENET_HOST_ANY;
  addr.port = port;
  host_ = enet_host_create(&addr, static_cast<size_t>(maxConnections), kChannels, 0, 0);
  if (!host_) return false;
  host_->maximumPacketSize = limits_.maxMessage;
  host_->maximumWaitingData = limits_.maxWaitingData;
  host_->intercept = reinterpret_cast<ENetInterceptCallback>(&EnetTransport::Intercept);
  return true;
}

bool EnetTransport::Connect(const std::string& address, uint16_t port) {
  Close();
  if (!EnsureEnet()) return false;
  ENetAddress addr{};
  // Accepts numeric addresses only; no name look-up happens here.
  if (enet_address_set_host_ip(&addr, address.c_str()) != 0) return false;
  addr.port = port;
  host_ = enet_host_create(nullptr, 1, kChannels, 0, 0);
  if (!host_) return false;
  host_->maximumPacketSize = limits_.maxMessage;
  host_->maximumWaitingData = limits_.maxWaitingData;
  host_->intercept = reinterpret_cast<ENetInterceptCallback>(&EnetTransport::Intercept);
  ENetPeer* peer = enet_host_connect(host_, &addr, kChannels, 0);
  if (!peer) {
    Close();
    return false;
  }
  // The 0 keeps ENet's default retry limit. Equal minimum and maximum make the timeout itself
  // decide when a silent peer is given up.
  enet_peer_timeout(peer, 0, limits_.timeoutMs, limits_.timeoutMs);
  // Tracked before the handshake ends, so that a failed attempt has an id to report in its
  // Disconnected event.
  Track(peer);
  return true;
}

// The PeerInfo belongs to the peer until the connection ends, and whichever path ends it must
// delete it. nextId_ is not reset by Close, so ids stay distinct across hosts.
ConnectionId EnetTransport::Track(ENetPeer* peer) {
  auto* info = new PeerInfo{nextId_++};
  peer->data = info;
  peers_[info->id] = peer;
  return info->id;
}

uint16_t EnetTransport::Port() const { return host_ ? host_->address.port : 0; }

bool EnetTransport::Send(ConnectionId c, Channel ch, std::span<const uint8_t> data) {
  auto it = peers_.find(c);
  if (!host_ || it == peers_.end() || !Info(it->second)->connected || data.size() > limits_.maxMessage) return false;
  enet_uint32 flags = ch == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
  ENetPacket* p = enet_packet_create(data.data(), data.size(), flags);
  if (!p) return false;
  if (enet_peer_send(it->second, static_cast<enet_uint8>(ch), p) != 0) {
    enet_packet_destroy(p);  // a refused packet stays ours
    return false;
  }
  return true;
}

void EnetTransport::Disconnect(ConnectionId c) {
  auto it = peers_.find(c);
  if (it == peers_.end()) return;
  ENetPeer* peer = it->second;
  // ENet raises no local event for this call, so the caller gets no Disconnected event for a
  // connection it closes itself.
  enet_peer_disconnect_now(peer, 0);
  delete Info(peer);
  // ENet reuses peer slots; a stale pointer here would make the next connection in this slot look
  // already tracked.
  peer->data = nullptr;
  peers_.erase(it);
}

void EnetTransport::DropMarked() {
  for (auto it = peers_.begin(); it != peers_.end();) {
    ENetPeer* peer = it->second;
    if (!Info(peer)->drop) {
      ++it;
      continue;
    }
    Log::Warning("Rede: conexão derrubada por exceder o limite de mensagem");
    ConnectionId id = it->first;
    bool wasConnected = Info(peer)->connected;
    enet_peer_disconnect_now(peer, 0);
    delete Info(peer);
    peer->data = nullptr;
    it = peers_.erase(it);
    if (wasConnected) pending_.push_back({TransportEvent::Kind::Disconnected, id, Channel::Reliable, {}});
  }
}

bool EnetTransport::Poll(TransportEvent& out) {
  while (host_ && pending_.empty()) {
    ENetEvent ev;
    int r = enet_host_service(host_, &ev, 0);
    // Must run even when ENet reports no event, because a datagram swallowed by Intercept produces
    // none.
    DropMarked();
    if (r <= 0) break;
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        // An outgoing peer was tracked by Connect; an incoming one gets its id here.
        ConnectionId id = ev.peer->data ? Info(ev.peer)->id : Track(ev.peer);
        Info(ev.peer)->connected = true;
        enet_peer_timeout(ev.peer, 0, limits_.timeoutMs, limits_.timeoutMs);
        pending_.push_back({TransportEvent::Kind::Connected, id, Channel::Reliable, {}});
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        if (!ev.peer->data) break;
        ConnectionId id = Info(ev.peer)->id;
        delete Info(ev.peer);
        ev.peer->data = nullptr;
        peers_.erase(id);
        pending_.push_back({TransportEvent::Kind::Disconnected, id, Channel::Reliable, {}});
        break;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        if (ev.peer->data && Info(ev.peer)->connected && ev.channelID < kChannels) {
          TransportEvent e{TransportEvent::Kind::Data, Info(ev.peer)->id, static_cast<Channel>(ev.channelID),
                           {ev.packet->data, ev.packet->data + ev.packet->dataLength}};
          pending_.push_back(std::move(e));
        }
        // The packet is ours after a receive event and is freed whether or not its bytes were
        // copied into an event.
        enet_packet_destroy(ev.packet);
        break;
      }
      default:
        break;
    }
  }
  if (pending_.empty()) return false;
  out = std::move(pending_.front());
  pending_.pop_front();
  return true;
}

void EnetTransport::Flush() {
  if (host_) enet_host_flush(host_);
}

void EnetTransport::Close() {
  if (!host_) return;
  for (auto& [id, peer] : peers_) {
    enet_peer_disconnect_now(peer, 0);
    delete Info(peer);
    peer->data = nullptr;
  }
  peers_.clear();
  pending_.clear();
  // The host's counters vanish with it, so they are added to the running totals before it is
  // destroyed.
  sentBefore_ += host_->totalSentData;
  receivedBefore_ += host_->totalReceivedData;
  enet_host_destroy(host_);
  host_ = nullptr;
}

uint64_t EnetTransport::BytesSent() const { return sentBefore_ + (host_ ? host_->totalSentData : 0); }
uint64_t EnetTransport::BytesReceived() const { return receivedBefore_ + (host_ ? host_->totalReceivedData : 0); }

}  // namespace zel::enet
