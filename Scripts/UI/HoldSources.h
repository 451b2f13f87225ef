#pragma once
// Who is holding a hold button: each finger or the mouse by its pointer id, plus the desktop
// bindings as one extra holder. The button reads pressed while anyone holds it, so a key and a
// finger on the same button are one press, released when the last of them lets go.
#include <algorithm>
#include <vector>

namespace Zelvarra {

/// Holder id of the desktop bindings (keys and gamepad); pointer ids are -1 and up.
inline constexpr int kDesktopHolder = -1000;

struct HoldSources {
  std::vector<int> ids;
  /// Returns true when anyone holds after the change.
  bool Set(int id, bool held) {
    auto it = std::find(ids.begin(), ids.end(), id);
    if (held && it == ids.end()) ids.push_back(id);
    if (!held && it != ids.end()) ids.erase(it);
    return !ids.empty();
  }
  bool Holds(int id) const { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
};

}  // namespace Zelvarra
