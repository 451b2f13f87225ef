#pragma once
/// A replicated variable of a NetworkBehaviour. Declare them as members in wire order; each
/// takes the next dirty bit (1, 2, 4, ... in declaration order):
///
///   SyncVar<int> anim_state{this, 0, &NetPlayer::OnAnimChanged};
///
/// The host assigns with Set(); the change handler runs with (old, new) when the value differs
/// (arrays: on every assignment; strings: by content) on the host at once and on every client
/// when the state arrives.
#include <functional>
#include <string>

#include "platform/core/Log.h"
#include "platform/net/WireValue.h"

namespace zel {

class NetworkBehaviour;

class SyncVarBase {
 public:
  virtual ~SyncVarBase() = default;
  virtual void Write(WireWriter& w) const = 0;
  /// Reads a value into the staging slot; the live value is untouched until ApplyStaged.
  virtual void ReadStaged(WireReader& r) = 0;
  /// Assigns the staged value, running the handler when it changed.
  virtual void ApplyStaged() = 0;
  /// Dirty bit of this variable (1 << declaration index).
  uint64_t bit() const { return uint64_t{1} << index_; }

 protected:
  void Register(NetworkBehaviour* owner);
  void MarkDirty();
  bool CanAssign() const;
  NetworkBehaviour* owner_ = nullptr;
  int index_ = 0;
};

template <class T>
class SyncVar : public SyncVarBase {
 public:
  using Handler = std::function<void(const T& oldValue, const T& newValue)>;
  SyncVar(NetworkBehaviour* owner, T initial, Handler onChange = {}) : value_(std::move(initial)), hook_(std::move(onChange)) {
    Register(owner);
  }
  template <class C, class A>
  SyncVar(C* owner, T initial, void (C::*onChange)(A, A))
      : SyncVar(owner, std::move(initial), [owner, onChange](const T& o, const T& n) { (owner->*onChange)(o, n); }) {}

  const T& get() const { return value_; }
  operator const T&() const { return value_; }

  /// Assigns on the host (marks the variable dirty and runs the handler). A value the wire
  /// cannot carry (a string of 65535 bytes or more) is refused and logged.
  void Set(T v) {
    WireWriter probe;
    if (!WireValue<T>::Write(probe, v)) {
      Log::Error("Rede: valor grande demais para a rede; atribuição ignorada");
      return;
    }
    if (!Changed(v)) return;
    T old = std::move(value_);
    value_ = std::move(v);
    if (!CanAssign()) return;  // a client's copy: the host's next state replaces it
    MarkDirty();
    if (hook_) hook_(old, value_);
  }

  void Write(WireWriter& w) const override { WireValue<T>::Write(w, value_); }
  void ReadStaged(WireReader& r) override { staged_ = WireValue<T>::Read(r); }
  void ApplyStaged() override {
    bool changed = Changed(staged_);
    T old = std::move(value_);
    value_ = std::move(staged_);
    staged_ = T{};
    if (changed && hook_) hook_(old, value_);
  }

 private:
  // A new array is a change even with the same contents; absent stays absent.
  bool Changed(const T& v) const {
    if constexpr (kAlwaysChanged<T>) return v.has_value() || value_.has_value();
    else return !(v == value_);
  }
  T value_;
  T staged_{};
  Handler hook_;
};

}  // namespace zel
