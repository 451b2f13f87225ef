#pragma once
/// The game's transport on ENet: channel 0 reliable and ordered, channel 1 unreliable and
/// sequenced. ENet's own caps (32 MiB per packet and of waiting data per peer by default) are
/// set to the limits, and a peer that announces a larger message or more waiting data is dropped.
#include <unordered_map>
#include <deque>
#include <vector>

#include "platform/net/Transport.h"

struct _ENetHost;
struct _ENetPeer;

namespace zel::enet {

class EnetTransport : public Transport {
 public:
  explicit EnetTransport(TransportLimits limits = {});
  ~EnetTransport() override;

  bool Listen(uint16_t port, int maxConnections) override;
  /// `address` must be a dotted IPv4 address (no name look-up: it would block the frame).
  bool Connect(const std::string& address, uint16_t port) override;
  uint16_t Port() const override;
  bool Send(ConnectionId c, Channel ch, std::span<const uint8_t> data) override;
  void Disconnect(ConnectionId c) override;
  bool Poll(TransportEvent& out) override;
  void Flush() override;
  void Close() override;

  /// Bytes ENet put on and took off the wire (headers and acknowledgements included).
  uint64_t BytesSent() const;
  uint64_t BytesReceived() const;

 private:
  static int Intercept(_ENetHost* host, void* event);
  void DropMarked();
  ConnectionId Track(_ENetPeer* peer);
  TransportLimits limits_;
  _ENetHost* host_ = nullptr;
  std::unordered_map<ConnectionId, _ENetPeer*> peers_;
  std::deque<TransportEvent> pending_;
  ConnectionId nextId_ = 1;
  uint64_t sentBefore_ = 0, receivedBefore_ = 0;
};

}  // namespace zel::enet
