#pragma once
/// Multicast notification without return values. Listeners add themselves (usually when they
/// start) and remove themselves when disabled or destroyed. Raising is safe while a listener
/// removes itself or another one: removed listeners are not called, added ones wait for the
/// next raise.
#include <functional>
#include <vector>

namespace zel {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = int;

  /// Adds a listener; `owner` (optional) lets RemoveOwner drop all of one object's listeners.
  Id Add(Handler fn, const void* owner = nullptr) {
    Id id = nextId_++;
    entries_.push_back({id, owner, std::move(fn)});
    return id;
  }
  void Remove(Id id) {
    for (auto& e : entries_)
      if (e.id == id) e.removed = true;
    Compact();
  }
  void RemoveOwner(const void* owner) {
    if (!owner) return;
    for (auto& e : entries_)
      if (e.owner == owner) e.removed = true;
    Compact();
  }
  void Clear() {
    for (auto& e : entries_) e.removed = true;
    Compact();
  }
  /// Number of live listeners.
  int Count() const {
    int n = 0;
    for (auto& e : entries_) n += e.removed ? 0 : 1;
    return n;
  }
  void Invoke(Args... args) {
    ++depth_;
    const size_t n = entries_.size();
    for (size_t i = 0; i < n && i < entries_.size(); ++i) {
      if (entries_[i].removed) continue;
      Handler fn = entries_[i].fn;  // the entry may move while it runs
      fn(args...);
    }
    --depth_;
    Compact();
  }
  void operator()(Args... args) { Invoke(args...); }

 private:
  struct Entry {
    Id id;
    const void* owner;
    Handler fn;
    bool removed = false;
  };
  void Compact() {
    if (depth_ > 0) return;
    std::erase_if(entries_, [](const Entry& e) { return e.removed; });
  }
  std::vector<Entry> entries_;
  Id nextId_ = 1;
  int depth_ = 0;
};

}  // namespace zel
