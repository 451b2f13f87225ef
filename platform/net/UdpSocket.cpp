/*
 * Wraps one IPv4 datagram socket and converts between the host byte order of Endpoint and the
 * network order the system calls expect. Open creates and binds the descriptor; sending, receiving
 * and the multicast calls then work on that one fd_, and fail or do nothing while it is -1.
 * Receiving does not wait, because the socket is non-blocking and HasData polls with a zero
 * timeout.
 */
#include "platform/net/UdpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace zel {

std::string Endpoint::AddressText() const {
  in_addr a{htonl(address)};
  char buf[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &a, buf, sizeof buf);
  return buf;
}

bool Endpoint::ParseAddress(const std::string& text, uint32_t& out) {
  in_addr a{};
  if (inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
  out = ntohl(a.s_addr);
  return true;
}

// An already open socket is closed first. The reuse options have to be set before bind, since bind
// is where a port in use is refused. A failed bind closes the new descriptor, so fd_ goes back to
// -1.
bool UdpSocket::Open(uint16_t port, bool reuse, bool broadcast) {
  Close();
  fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return false;
  int one = 1;
  if (reuse) {
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    setsockopt(fd_, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
  }
  if (broadcast) setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_ANY);
  sa.sin_port = htons(port);
  if (bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    Close();
    return false;
  }
  return true;
}

void UdpSocket::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

uint16_t UdpSocket::LocalPort() const {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
  return ntohs(sa.sin_port);
}

bool UdpSocket::SendTo(const Endpoint& to, std::span<const uint8_t> data) {
  if (fd_ < 0) return false;
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(to.address);
  sa.sin_port = htons(to.port);
  return sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa) ==
         static_cast<ssize_t>(data.size());
}

bool UdpSocket::Receive(std::vector<uint8_t>& out, Endpoint& from, bool& truncated, size_t maxSize) {
  if (fd_ < 0) return false;
  out.resize(maxSize);
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  // MSG_TRUNC makes recvfrom return the datagram's real length even when it did not fit: with
  // maxSize 2048 and a 3000-byte datagram, n is 3000, truncated becomes true and out keeps 2048
  // bytes. An empty datagram gives n = 0 and still counts as received.
  ssize_t n = recvfrom(fd_, out.data(), out.size(), MSG_DONTWAIT | MSG_TRUNC, reinterpret_cast<sockaddr*>(&sa), &len);
  if (n < 0) {
    out.clear();
    return false;
  }
  truncated = static_cast<size_t>(n) > maxSize;
  out.resize(std::min(static_cast<size_t>(n), maxSize));
  from.address = ntohl(sa.sin_addr.s_addr);
  from.port = ntohs(sa.sin_port);
  return true;
}

bool UdpSocket::HasData() const {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

static bool Membership(int fd, const std::string& group, int op) {
  ip_mreq m{};
  if (fd < 0 || inet_pton(AF_INET, group.c_str(), &m.imr_multiaddr) != 1) return false;
  // INADDR_ANY leaves the choice of interface to the system.
  m.imr_interface.s_addr = htonl(INADDR_ANY);
  return setsockopt(fd, IPPROTO_IP, op, &m, sizeof m) == 0;
}

bool UdpSocket::JoinMulticast(const std::string& group) { return Membership(fd_, group, IP_ADD_MEMBERSHIP); }
bool UdpSocket::LeaveMulticast(const std::string& group) { return Membership(fd_, group, IP_DROP_MEMBERSHIP); }

void UdpSocket::SetMulticastLoop(bool on) {
  unsigned char v = on ? 1 : 0;
  if (fd_ >= 0) setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_LOOP, &v, sizeof v);
}

std::vector<uint32_t> UdpSocket::InterfaceBroadcastAddresses() {
  std::vector<uint32_t> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    // On Linux ifa_broadaddr shares its storage with the point-to-point peer address, so
    // IFF_BROADCAST must be tested before it is read as a broadcast address.
    if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_BROADCAST) || !i->ifa_broadaddr) continue;
    uint32_t a = ntohl(reinterpret_cast<sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr);
    // Two interfaces on the same subnet share a broadcast address, which is listed once.
    if (a != 0 && std::find(out.begin(), out.end(), a) == out.end()) out.push_back(a);
  }
  freeifaddrs(list);
  return out;
}

}  // namespace zel
