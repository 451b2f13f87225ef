#pragma once
/// A transport over a MemoryNetwork: "ports" are keys of the network, connections are pairs of
/// transports. Messages arrive in Poll once the network clock reaches their delivery time.
#include <deque>
#include <map>

#include "platform/net/MemoryNetwork.h"
#include "platform/net/Transport.h"

namespace zel {

class MemoryTransport : public Transport {
 public:
  explicit MemoryTransport(MemoryNetwork& net, TransportLimits limits = {}) : net_(net), limits_(limits) {}
  ~MemoryTransport() override { Close(); }

  bool Listen(uint16_t port, int maxConnections) override;
  bool Connect(const std::string& address, uint16_t port) override;
  uint16_t Port() const override { return port_; }
  bool Send(ConnectionId c, Channel ch, std::span<const uint8_t> data) override;
  void Disconnect(ConnectionId c) override;
  bool Poll(TransportEvent& out) override;
  void Flush() override {}
  void Close() override;

  /// Test hook: the far side vanishes without a word (its messages and ours stop).
  void Vanish();

  // Used by the peer transport.
  struct Pending {
    double at;
    uint64_t order;
    TransportEvent event;
  };
  void Deliver(double at, TransportEvent e);
  ConnectionId Accept(MemoryTransport* from, ConnectionId theirId);
  void PeerGone(ConnectionId mine);

 private:
  struct Link {
    MemoryTransport* peer = nullptr;
    ConnectionId theirId = 0;
  };
  MemoryNetwork& net_;
  TransportLimits limits_;
  uint16_t port_ = 0;
  bool listening_ = false;
  int maxConnections_ = 0;
  std::map<ConnectionId, Link> links_;
  std::multimap<std::pair<double, uint64_t>, TransportEvent> inbox_;
  uint64_t order_ = 0;
  ConnectionId nextId_ = 1;
};

}  // namespace zel
