#pragma once
/// What the network manager needs from a transport: a host that accepts connections or a
/// client with one connection to its host, one reliable ordered channel and one unreliable
/// sequenced channel, polled on the main thread. Backends: enet/EnetTransport (the game) and
/// MemoryTransport (tests: loss, delay, duplication and reordering on the unreliable channel).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zel {

/// A connection of a transport; ids are never reused while the transport lives.
using ConnectionId = uint32_t;

enum class Channel : uint8_t { Reliable = 0, Unreliable = 1 };

struct TransportEvent {
  enum class Kind { Connected, Disconnected, Data };
  Kind kind = Kind::Data;
  ConnectionId connection = 0;
  Channel channel = Channel::Reliable;
  std::vector<uint8_t> data;
};

/// Caps on what a peer may make us hold (a peer that exceeds them is dropped).
struct TransportLimits {
  /// Largest message, bytes: the rider skin (a 256 x 256 PNG, at most about 257 KiB) plus its header.
  size_t maxMessage = 320 * 1024;
  /// Most bytes of partly received messages held for one peer.
  size_t maxWaitingData = 1024 * 1024;
  /// A connection that answers nothing for this long is closed, ms.
  uint32_t timeoutMs = 5000;
};

class Transport {
 public:
  virtual ~Transport() = default;
  /// Accepts clients on `port` (0: any free port, see Port()). False when it cannot bind.
  virtual bool Listen(uint16_t port, int maxConnections) = 0;
  /// Starts connecting to a host; a Connected or Disconnected event follows.
  virtual bool Connect(const std::string& address, uint16_t port) = 0;
  /// The bound port after Listen.
  virtual uint16_t Port() const = 0;
  /// Queues a message; false when the connection is gone or the message is too large.
  virtual bool Send(ConnectionId c, Channel ch, std::span<const uint8_t> data) = 0;
  /// Closes one connection; the other side sees a Disconnected event.
  virtual void Disconnect(ConnectionId c) = 0;
  /// Takes the next event without blocking; false when there is none.
  virtual bool Poll(TransportEvent& out) = 0;
  /// Puts queued messages on the wire.
  virtual void Flush() = 0;
  /// Closes every connection (telling the peers) and the socket.
  virtual void Close() = 0;
};

}  // namespace zel
