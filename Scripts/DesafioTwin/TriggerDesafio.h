#pragma once
// The twin challenge's marker: it spins in the map and arms the challenge when the local
// player's bike rides through it. On any bike but the challenge bike it is not there at all.
#include "platform/core/Behaviour.h"

namespace zel {
class Node;
}

namespace Zelvarra {

class TriggerDesafio : public zel::Behaviour {
 public:
  /// Turn about its own vertical axis, degrees per second.
  static constexpr float kSpinRate = 40.0f;

  /// Its own node.
  zel::Node* t = nullptr;

  void OnStart() override;
  void OnUpdate() override;
  /// A collider entered the marker's trigger.
  void OnTrigger(zel::Collider& other) override;
  /// Arms the challenge (on the challenge bike only) and shows its panel.
  void StartChallenge();
};

}  // namespace Zelvarra
