#pragma once
/// Walking a node's components without building lists (the interface does this for every
/// element on every pointer event and frame).
#include "platform/core/Node.h"

namespace zel {

/// Calls fn(T*) for each live component of type T on `n`; stops early when fn returns true.
template <class T, class F>
bool AnyLive(const Node* n, F&& fn) {
  for (size_t i = 0, count = n->ComponentCount(); i < count; ++i) {
    Component* c = n->ComponentAt(i);
    if (!c->IsLive()) continue;
    if (auto* t = dynamic_cast<T*>(c))
      if (fn(t)) return true;
  }
  return false;
}

}  // namespace zel
