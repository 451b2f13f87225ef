/*
 * Keeps the port table of in-process transports and works out message arrival times, drawing
 * losses from a seeded generator.
 */
#include "platform/net/MemoryNetwork.h"

namespace zel {

bool MemoryNetwork::Bind(uint16_t& port, MemoryTransport* t) {
  if (port == 0) {
    while (ports_.count(nextPort_)) ++nextPort_;
    port = nextPort_++;
  }
  if (ports_.count(port)) return false;
  ports_[port] = t;
  return true;
}

void MemoryNetwork::Unbind(uint16_t port) { ports_.erase(port); }

MemoryTransport* MemoryNetwork::Find(uint16_t port) const {
  auto it = ports_.find(port);
  return it == ports_.end() ? nullptr : it->second;
}

double MemoryNetwork::DeliveryTime(Channel ch, bool& duplicate) {
  duplicate = false;
  if (ch == Channel::Reliable) return now + link.delay;
  std::uniform_real_distribution<float> u(0, 1);
  if (u(rng_) < link.dropRate) return -1;
  duplicate = u(rng_) < link.duplicateRate;
  double t = now + link.delay;
  // With delay 0.1, a message sent at 2.00 and held back by 0.05 arrives at 2.15, behind one sent
  // at 2.03 that arrives at 2.13.
  if (u(rng_) < link.reorderRate) t += link.reorderDelay;
  return t;
}

}  // namespace zel
