#pragma once
/// A non-blocking IPv4 UDP socket: bind with address reuse, broadcast send, multicast join and
/// leave, and receive one datagram when one is waiting (never blocks the frame).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zel {

/// An IPv4 address and port, both in host byte order.
struct Endpoint {
  uint32_t address = 0;
  uint16_t port = 0;
  /// Dotted form of the address ("192.168.0.7").
  std::string AddressText() const;
  /// Parses a dotted IPv4 address; false for anything else (no name look-up).
  static bool ParseAddress(const std::string& text, uint32_t& out);
};

class UdpSocket {
 public:
  UdpSocket() = default;
  ~UdpSocket() { Close(); }
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  /// Binds to any local address on `port` (0: any free port). `reuse` lets other sockets bind
  /// the same port; `broadcast` allows sending to broadcast addresses.
  bool Open(uint16_t port, bool reuse, bool broadcast);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  /// The bound port.
  uint16_t LocalPort() const;
  /// Sends one datagram; false when the system refuses it (no route, too large).
  bool SendTo(const Endpoint& to, std::span<const uint8_t> data);
  /// One waiting datagram into `out` (false when none is waiting). Longer ones are cut to
  /// `maxSize` bytes and flagged through `truncated`.
  bool Receive(std::vector<uint8_t>& out, Endpoint& from, bool& truncated, size_t maxSize = 2048);
  /// A datagram is waiting (an empty one counts); never blocks.
  bool HasData() const;
  bool JoinMulticast(const std::string& group);
  bool LeaveMulticast(const std::string& group);
  /// Loop-back of our own multicast sends.
  void SetMulticastLoop(bool on);

  /// The broadcast address of every local interface that is up and has one (in this thread's
  /// network namespace).
  static std::vector<uint32_t> InterfaceBroadcastAddresses();

 private:
  int fd_ = -1;
};

}  // namespace zel
