#pragma once
/// LAN discovery by UDP broadcast: a browsing player sends requests (the 64-bit handshake and
/// the request body) to the broadcast address on `listenPort`; a host answers each valid
/// request to its sender with the handshake and the response body. Datagrams with another
/// handshake, or whose body does not decode exactly, are dropped. Sockets are polled every
/// frame without blocking. Browsing stops by itself once this engine's networking client is
/// connected to a game. Every dropped datagram is logged once, with its sender and the reason.
///
/// The game derives from this and supplies the bodies: WriteRequest / ProcessRequest on the
/// host side, ProcessResponse on the browsing side.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Reflect.h"
#include "platform/net/UdpSocket.h"
#include "platform/net/WireReader.h"
#include "platform/net/WireWriter.h"

namespace zel {

class NetworkDiscovery : public Behaviour {
 public:
  /// Shared by every copy of the game; other programs' datagrams carry other numbers.
  int64_t handshake = 0x5A656C7661727261;
  /// UDP port the host listens on.
  int listenPort = 47777;
  /// Seconds between requests while browsing.
  float requestInterval = 3.0f;
  /// Send requests while browsing (off: only listen for answers).
  bool activeRequests = true;
  /// Where requests go; empty means 255.255.255.255. Requests also go to every local
  /// interface's own broadcast address.
  std::string broadcastAddress;
  ZEL_FIELDS(handshake, listenPort, requestInterval, activeRequests, broadcastAddress)

  /// Largest datagram read; longer ones are dropped.
  static constexpr size_t kMaxDatagram = 1400;

  ~NetworkDiscovery() override;

  /// Host side: stops any discovery, then answers requests on listenPort.
  bool StartAdvertising();
  /// Browsing side: stops any discovery, then sends requests (at once and every
  /// requestInterval) from a free port and collects answers.
  bool StartDiscovery();
  void StopDiscovery();
  bool isAdvertising() const { return advertising_; }
  bool isDiscovering() const { return discovering_; }
  /// Sends one request now (browsing side).
  void SendRequest();
  /// Requests sent since the last StartDiscovery.
  int requestsSent = 0;

  /// The body of a datagram with this handshake, or nothing (short input, other handshake).
  static std::optional<std::span<const uint8_t>> ReadHeader(std::span<const uint8_t> datagram, int64_t handshake);

  void OnUpdate() override;
  void OnDestroy() override;

 protected:
  /// Writes the request body (default: nothing).
  virtual void WriteRequest(WireWriter& w) {}
  /// Host: reads a request body (`r` must be read whole) and writes the answer body; false:
  /// no answer. Default: an empty request gets an empty answer.
  virtual bool ProcessRequest(WireReader& r, const Endpoint& from, WireWriter& answer) { return r.Finish(); }
  /// Browsing side: one answer body from `from` (check r.Finish()).
  virtual void ProcessResponse(WireReader& r, const Endpoint& from) {}
  /// The one log line of a datagram dropped at the edge.
  static void LogDropped(const Endpoint& from, const std::string& why);

 private:
  void Poll();
  bool ClientConnected();
  UdpSocket socket_;
  std::vector<uint32_t> interfaceBroadcasts_;
  bool advertising_ = false, discovering_ = false;
  double nextRequest_ = 0;
};

}  // namespace zel
