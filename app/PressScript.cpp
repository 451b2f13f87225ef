/*
 * Turns SECONDS:KEY text into key presses and injects them into the input system as game time
 * reaches them. Presses are taken strictly in list order, one at a time, so the list should be
 * sorted by time.
 */
#include "app/PressScript.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/core/Engine.h"

namespace zelapp {

zel::Result<KeyPress> ParseKeyPress(const std::string& text) {
  static const std::pair<const char*, zel::Key> kKeys[] = {
      {"Enter", zel::Key::Return}, {"Escape", zel::Key::Escape}, {"Up", zel::Key::Up},      {"Down", zel::Key::Down},
      {"Left", zel::Key::Left},    {"Right", zel::Key::Right},   {"Space", zel::Key::Space},
  };
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return zel::Error{"expected SECONDS:KEY, not '" + text + "'"};
  const std::string t = text.substr(0, colon), name = text.substr(colon + 1);
  char* end = nullptr;
  const double at = std::strtod(t.c_str(), &end);
  // A leftover character refuses "3x", and isfinite refuses "nan", which strtod accepts.
  if (t.empty() || *end != '\0' || !std::isfinite(at) || at < 0 || at > 86400)
    return zel::Error{"'" + t + "' is not a time of 0..86400 s"};
  for (const auto& [n, k] : kKeys)
    if (name == n) return KeyPress{static_cast<float>(at), k};
  return zel::Error{"unknown key '" + name + "' (Enter, Escape, Up, Down, Left, Right, Space)"};
}

void PressScript::OnUpdate() {
  auto& input = engine().GetSystem<zel::Input>();
  // A press lasts one frame: down now, up at the next.
  if (held_ != zel::Key::None) {
    // Returning here keeps a release and the next press in separate updates: of two presses due
    // together, the second goes down two updates after the first.
    input.InjectKey(held_, false);
    held_ = zel::Key::None;
    return;
  }
  if (next_ < presses.size() && time().time >= presses[next_].at) {
    held_ = presses[next_++].key;
    input.InjectKey(held_, true);
  }
}

}  // namespace zelapp
