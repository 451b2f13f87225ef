#pragma once
/// Base of everything a Weak<T> may point at (nodes and components). Each tracked object holds
/// a slot in one engine-wide table of generations; the generation moves on when the object is
/// destroyed, so a handle taken earlier compares unequal from then on, even when the allocator
/// hands the same address to a new object. Slots are recycled; a slot's generation is only
/// written by the thread that owns the object, and handles read it without a lock.
#include <atomic>
#include <cstdint>

namespace zel {

class Tracked {
 public:
  static constexpr uint32_t kChunkBits = 12;
  static constexpr uint32_t kChunkSize = 1u << kChunkBits;
  static constexpr uint32_t kMaxChunks = 1u << 14;  // 67 million live objects

  Tracked();
  ~Tracked();
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;

  uint32_t lifeSlot() const { return slot_; }
  uint32_t lifeGeneration() const { return gen_; }
  /// False once the object has been destroyed (its OnDestroy done) or freed.
  bool Alive() const { return IsAlive(slot_, gen_); }

  /// Whether the object that held `slot` at generation `gen` still exists.
  static bool IsAlive(uint32_t slot, uint32_t gen) {
    return chunks_[slot >> kChunkBits][slot & (kChunkSize - 1)].load(std::memory_order_relaxed) == gen;
  }

 protected:
  /// Ends the object's life for every handle now (the engine calls this once it is destroyed;
  /// the destructor does it for objects freed without the engine).
  void Expire();

 private:
  static std::atomic<uint32_t>* chunks_[kMaxChunks];
  uint32_t slot_;
  uint32_t gen_;
  bool expired_ = false;
};

}  // namespace zel
