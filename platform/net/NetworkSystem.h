#pragma once
/// Drives every network manager of an engine: incoming messages at the start of the frame,
/// outgoing ones after the late updates.
#include <algorithm>
#include <vector>

#include "platform/core/EngineSystem.h"

namespace zel {

class NetworkManager;

class NetworkSystem : public EngineSystem {
 public:
  explicit NetworkSystem(Engine&) {}
  int Order() const override { return 50; }
  void BeginFrame(Engine&) override;
  void EndFrame(Engine&) override;
  void Add(NetworkManager* m) { managers_.push_back(m); }
  void Remove(NetworkManager* m) { managers_.erase(std::remove(managers_.begin(), managers_.end(), m), managers_.end()); }
  /// Every live manager of this engine.
  const std::vector<NetworkManager*>& managers() const { return managers_; }

 private:
  std::vector<NetworkManager*> managers_;
};

}  // namespace zel
