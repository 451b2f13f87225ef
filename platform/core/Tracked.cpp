#include "platform/core/Tracked.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace zel {

namespace {
// The first chunk is static so that an empty handle (slot 0, no target) can always be read.
std::atomic<uint32_t> gFirstChunk[Tracked::kChunkSize];
}  // namespace

std::atomic<uint32_t>* Tracked::chunks_[Tracked::kMaxChunks] = {gFirstChunk};

namespace {

// Slot 0 is never handed out: it is the empty handle's.
struct SlotPool {
  std::mutex m;
  std::vector<uint32_t> free;
  uint32_t next = 1;
};

SlotPool& Pool() {
  static SlotPool* p = new SlotPool;  // outlives every static object that is tracked
  return *p;
}

}  // namespace

Tracked::Tracked() {
  SlotPool& p = Pool();
  std::lock_guard<std::mutex> lock(p.m);
  if (!p.free.empty()) {
    slot_ = p.free.back();
    p.free.pop_back();
  } else {
    slot_ = p.next++;
    uint32_t chunk = slot_ >> kChunkBits;
    if (chunk >= kMaxChunks) {
      std::fprintf(stderr, "too many live nodes and components\n");
      std::abort();
    }
    if (!chunks_[chunk]) chunks_[chunk] = new std::atomic<uint32_t>[kChunkSize]();
  }
  gen_ = chunks_[slot_ >> kChunkBits][slot_ & (kChunkSize - 1)].load(std::memory_order_relaxed);
}

void Tracked::Expire() {
  if (expired_) return;
  expired_ = true;
  auto& g = chunks_[slot_ >> kChunkBits][slot_ & (kChunkSize - 1)];
  g.store(g.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  SlotPool& p = Pool();
  std::lock_guard<std::mutex> lock(p.m);
  p.free.push_back(slot_);
}

Tracked::~Tracked() { Expire(); }

}  // namespace zel
