#pragma once
// One short line in the middle of the screen for a few seconds, over every scene and through a
// scene change (a joined host went away: the menu says so).
#include <string>

#include "platform/core/Behaviour.h"

namespace zel {
class Engine;
}

namespace Zelvarra {

class ScreenNotice : public zel::Behaviour {
 public:
  /// Seconds of real time the notice stays.
  float seconds = 4.0f;
  std::string text;

  /// Shows `text` now, above everything, surviving scene changes.
  static ScreenNotice* Show(zel::Engine& engine, const std::string& text);

  void OnUpdate() override;

 private:
  float shownFor_ = 0.0f;
};

}  // namespace Zelvarra
