/*
 * Passes events between transports by putting them straight into the peer's inbox, stamped with a
 * due time on the network clock. Connect links both sides at once and queues Connected on each;
 * Send, Disconnect and Close then reach the peer through its pointer in links_. An event comes out
 * when Poll is called with the clock at or past its due time. A null peer marks a link whose far
 * side is gone: Send refuses it and Poll drops its data.
 */
#include "platform/net/MemoryTransport.h"

namespace zel {

bool MemoryTransport::Listen(uint16_t port, int maxConnections) {
  Close();
  // Bind writes the chosen port back into the parameter when 0 was passed, so port_ holds the real
  // one.
  if (!net_.Bind(port, this)) return false;
  port_ = port;
  listening_ = true;
  maxConnections_ = maxConnections;
  return true;
}

bool MemoryTransport::Connect(const std::string& address, uint16_t port) {
  Close();
  ConnectionId mine = nextId_++;
  MemoryTransport* host = net_.Find(port);
  if (address != "127.0.0.1" && address != "localhost") host = nullptr;
  if (!host || !host->listening_ ||
      static_cast<int>(host->links_.size()) >= host->maxConnections_) {
    // Nobody answers: the attempt fails after the time-out, as on a real network.
    Deliver(net_.now + limits_.timeoutMs / 1000.0, {TransportEvent::Kind::Disconnected, mine, Channel::Reliable, {}});
    return true;
  }
  ConnectionId theirs = host->Accept(this, mine);
  links_[mine] = {host, theirs};
  Deliver(net_.now + net_.link.delay, {TransportEvent::Kind::Connected, mine, Channel::Reliable, {}});
  return true;
}

ConnectionId MemoryTransport::Accept(MemoryTransport* from, ConnectionId theirId) {
  ConnectionId mine = nextId_++;
  links_[mine] = {from, theirId};
  Deliver(net_.now + net_.link.delay, {TransportEvent::Kind::Connected, mine, Channel::Reliable, {}});
  return mine;
}

bool MemoryTransport::Send(ConnectionId c, Channel ch, std::span<const uint8_t> data) {
  auto it = links_.find(c);
  if (it == links_.end() || !it->second.peer || data.size() > limits_.maxMessage) return false;
  net_.bytesCarried[static_cast<int>(ch)] += data.size();
  bool dup = false;
  double at = net_.DeliveryTime(ch, dup);
  if (at < 0) return true;
  // The event carries the receiver's id for this link, as each side numbers its connections on its
  // own.
  TransportEvent e{TransportEvent::Kind::Data, it->second.theirId, ch, {data.begin(), data.end()}};
  if (dup) it->second.peer->Deliver(at, e);
  it->second.peer->Deliver(at, std::move(e));
  return true;
}

// The counter breaks ties, so events due at the same time come out in the order they were queued.
void MemoryTransport::Deliver(double at, TransportEvent e) { inbox_.emplace(std::make_pair(at, order_++), std::move(e)); }

void MemoryTransport::PeerGone(ConnectionId mine) {
  auto it = links_.find(mine);
  if (it == links_.end()) return;
  it->second.peer = nullptr;
  Deliver(net_.now + net_.link.delay, {TransportEvent::Kind::Disconnected, mine, Channel::Reliable, {}});
}

void MemoryTransport::Disconnect(ConnectionId c) {
  auto it = links_.find(c);
  if (it == links_.end()) return;
  if (it->second.peer) it->second.peer->PeerGone(it->second.theirId);
  links_.erase(it);
}

bool MemoryTransport::Poll(TransportEvent& out) {
  while (!inbox_.empty()) {
    auto it = inbox_.begin();
    if (it->first.first > net_.now) return false;
    TransportEvent e = std::move(it->second);
    inbox_.erase(it);
    // Messages still on the wire when their connection closed are lost with it.
    auto link = links_.find(e.connection);
    if (e.kind == TransportEvent::Kind::Data && (link == links_.end() || !link->second.peer)) continue;
    // The link goes only now, and the event is passed on even without one, since a refused Connect
    // never made a link.
    if (e.kind == TransportEvent::Kind::Disconnected) links_.erase(e.connection);
    if (e.kind == TransportEvent::Kind::Connected && link == links_.end()) continue;
    out = std::move(e);
    return true;
  }
  return false;
}

// With a peer time-out of 5000 ms and the clock at 2, the peer learns of it at 7; this side queues
// no event for itself.
void MemoryTransport::Vanish() {
  for (auto& [id, l] : links_) {
    if (!l.peer) continue;
    // The far side hears nothing more and gives up after its time-out.
    l.peer->links_[l.theirId].peer = nullptr;
    l.peer->Deliver(net_.now + l.peer->limits_.timeoutMs / 1000.0,
                    {TransportEvent::Kind::Disconnected, l.theirId, Channel::Reliable, {}});
    l.peer = nullptr;
  }
}

void MemoryTransport::Close() {
  // Peers are told while the links still exist; events of our own not yet polled are then
  // discarded.
  for (auto& [id, l] : links_)
    if (l.peer) l.peer->PeerGone(l.theirId);
  links_.clear();
  inbox_.clear();
  if (listening_) net_.Unbind(port_);
  listening_ = false;
  port_ = 0;
}

}  // namespace zel
