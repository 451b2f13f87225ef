#pragma once
// The twin challenge. Only the wheelie notices the local bike sends and the two trick flags the
// rider sets are here; the challenge itself and its file come with the challenge feature.
#include "platform/core/Behaviour.h"

namespace Zelvarra {

class DesafioTwin : public zel::Behaviour {
 public:
  /// The single challenge of the ride, or null.
  inline static DesafioTwin* instance = nullptr;

  void OnCreate() override { instance = this; }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }
  /// The local player's wheelie began.
  void OnWheelie() { ++wheelieStarts; }
  /// The local player's wheelie ended.
  void OffWheelie() { ++wheelieEnds; }

  /// Trick A / trick B done since the last wheelie ended (set by the local rider).
  bool trickA = false;
  bool trickB = false;
  int wheelieStarts = 0;
  int wheelieEnds = 0;
};

}  // namespace Zelvarra
