#pragma once
/// The wire between MemoryTransports of one process (tests, benchmarks). The reliable channel is
/// lossless and ordered; the unreliable channel drops, delays, duplicates and reorders as set.
/// Time is the network's own clock, advanced by the test.
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "platform/net/Transport.h"

namespace zel {

class MemoryTransport;

struct MemoryLinkSettings {
  /// Share of unreliable messages lost, 0..1.
  float dropRate = 0;
  /// Share of unreliable messages delivered twice, 0..1.
  float duplicateRate = 0;
  /// Share of unreliable messages held back by an extra `reorderDelay`, 0..1.
  float reorderRate = 0;
  /// One-way delay of every message, seconds.
  double delay = 0;
  /// Extra delay of a reordered message, seconds.
  double reorderDelay = 0.05;
};

class MemoryNetwork {
 public:
  explicit MemoryNetwork(uint32_t seed = 1) : rng_(seed) {}
  MemoryLinkSettings link;
  /// The network clock, seconds.
  double now = 0;
  /// Bytes carried so far, by channel (0 reliable, 1 unreliable).
  uint64_t bytesCarried[2] = {0, 0};

  // Used by MemoryTransport.
  bool Bind(uint16_t& port, MemoryTransport* t);
  void Unbind(uint16_t port);
  MemoryTransport* Find(uint16_t port) const;
  /// Delivery time of one message on `ch` (negative: lost); may ask for a duplicate.
  double DeliveryTime(Channel ch, bool& duplicate);

 private:
  std::map<uint16_t, MemoryTransport*> ports_;
  std::mt19937 rng_;
  uint16_t nextPort_ = 40000;
};

}  // namespace zel
