#pragma once
// The intro: the game's title for a moment, then the menu (build index 1) replaces it.
#include "platform/core/Behaviour.h"
#include "platform/core/Routine.h"

namespace Zelvarra {

class IntroLoading : public zel::Behaviour {
 public:
  /// Seconds the intro shows before the menu loads.
  static constexpr float kWait = 1.8f;
  zel::Wait wait{kWait};

  void OnStart() override;

 private:
  zel::Routine Intro();
};

}  // namespace Zelvarra
