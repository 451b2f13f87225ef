#pragma once
// Keys pressed on their own at given game times (--press 3:Enter): the menus driven from the
// command line through the real input path, for end-to-end runs and screenshots.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Result.h"
#include "platform/input/Input.h"

namespace zelapp {

struct KeyPress {
  /// Game time of the press, s.
  float at = 0.0f;
  zel::Key key = zel::Key::None;
};

/// "SECONDS:KEY" with KEY one of Enter, Escape, Up, Down, Left, Right, Space.
zel::Result<KeyPress> ParseKeyPress(const std::string& text);

class PressScript : public zel::Behaviour {
 public:
  std::vector<KeyPress> presses;
  void OnUpdate() override;

 private:
  size_t next_ = 0;
  zel::Key held_ = zel::Key::None;
};

}  // namespace zelapp
