#pragma once
// The fall screen. Only the two calls of the bike's crash are here; the hearts, the revive and
// the screen itself come with the fall-handling feature.
#include "platform/core/Behaviour.h"

namespace Zelvarra {

class ZelController;

class FallManager : public zel::Behaviour {
 public:
  /// The single fall manager of the ride scene, or null.
  inline static FallManager* Instance = nullptr;

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
  /// The local bike crashed: inputs cleared, controls hidden.
  void DisableControls(ZelController* bike) { controlsDisabledFor = bike; }
  /// The crashed bike came to rest (or its time ran out): the fall screen shows.
  void ShowFallScreen(ZelController* bike) { fallScreenFor = bike; }

  ZelController* controlsDisabledFor = nullptr;
  ZelController* fallScreenFor = nullptr;
};

}  // namespace Zelvarra
