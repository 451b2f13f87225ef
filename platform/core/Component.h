#pragma once
/// A component lives on a node. Plain components (bodies, renderers, sources) only get the
/// lifecycle calls; behaviours (Behaviour.h) also take part in the frame loop.
#include <string>

#include "platform/core/Tracked.h"

namespace zel {

class Node;
class Engine;

class Component : public Tracked {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  /// The node this component is attached to (never null once added).
  Node* node() const { return node_; }
  Engine& engine() const;
  /// Own enabled flag; the component is live when enabled and its node is active in hierarchy.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  /// Enabled, created and on a node active in hierarchy.
  bool IsLive() const { return live_; }
  /// True once destruction has been requested.
  bool IsDestroying() const { return pendingDestroy_ || destroyed_; }
  /// Registered type name ("" for unregistered types).
  std::string TypeName() const;

  /// Called once, when the node is first active in hierarchy (after template fields are set).
  virtual void OnCreate() {}
  /// Called each time the component becomes live.
  virtual void OnEnable() {}
  /// Called each time the component stops being live (and before OnDestroy).
  virtual void OnDisable() {}
  /// Called once before the component is freed (only if OnCreate ran).
  virtual void OnDestroy() {}

 private:
  friend class Node;
  friend class Engine;
  Node* node_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool live_ = false;
  bool destroyed_ = false;
  bool pendingDestroy_ = false;
};

}  // namespace zel
