#pragma once
/// A reference to a node or component that may be destroyed before the holder: it reads as
/// null from the moment its target is destroyed (the end-of-frame destruction, a scene unload,
/// DestroyImmediate), even if a new object later takes the same address. Reading it is a table
/// load and a compare, no allocation. Use it for every pointer to something the holder does
/// not own; templates author it as a node path, like a raw reference.
///
///   zel::Weak<RigidBody> connectedBody;
///   if (RigidBody* b = connectedBody.get()) ...
#include <cstdint>
#include <type_traits>

#include "platform/core/Tracked.h"

namespace zel {

template <class T>
class Weak {
 public:
  using element_type = T;
  Weak() = default;
  Weak(std::nullptr_t) {}
  Weak(T* p) { Set(p); }  // NOLINT: stands in for the raw pointer it replaces
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Weak(const Weak<U>& o) : ptr_(o.ptr_), slot_(o.slot_), gen_(o.gen_) {}
  Weak& operator=(T* p) {
    Set(p);
    return *this;
  }
  Weak& operator=(std::nullptr_t) {
    reset();
    return *this;
  }

  /// The target, or null when none was set or it has been destroyed.
  T* get() const { return Tracked::IsAlive(slot_, gen_) ? ptr_ : nullptr; }
  /// Reads as the target pointer (null once destroyed), so a handle drops in for a raw one.
  operator T*() const { return get(); }  // NOLINT
  T* operator->() const { return get(); }
  /// True when a target was set and has been destroyed since.
  bool expired() const { return ptr_ && !Tracked::IsAlive(slot_, gen_); }
  void reset() {
    ptr_ = nullptr;
    slot_ = gen_ = 0;
  }

 private:
  template <class U>
  friend class Weak;
  void Set(T* p) {
    if (!p) return reset();
    const Tracked* t = p;
    ptr_ = p;
    slot_ = t->lifeSlot();
    gen_ = t->lifeGeneration();
  }
  T* ptr_ = nullptr;
  uint32_t slot_ = 0;
  uint32_t gen_ = 0;
};

template <class T>
struct IsWeak : std::false_type {};
template <class T>
struct IsWeak<Weak<T>> : std::true_type {};

}  // namespace zel
