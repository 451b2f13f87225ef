#pragma once
// The rider of a bike. Only the ragdoll hand-over the bike calls is here; the state machine,
// poses and ragdoll come with the rider feature.
#include "platform/core/Behaviour.h"

namespace Zelvarra {

class ZelPlayer : public zel::Behaviour {
 public:
  /// True hands the rider over to the ragdoll (crash), false back to the animation (reset).
  void SwitchAnimRagdoll(bool crashed) { ragdollOn = crashed; }
  /// The ragdoll has the rider.
  bool ragdollOn = false;
};

}  // namespace Zelvarra
