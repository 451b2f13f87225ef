#pragma once
// The desktop bindings table: which keys and gamepad buttons work each ride control. Loaded
// from assets/input/bindings.json; an options screen may edit the names and call Resolve().
// Key names are those of KeyFromName ("W", "Up", "Space", "LeftShift", ...), button names
// those of GamepadButtonFromName ("A", "RightShoulder", "DpadLeft", ...).
#include <array>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/AssetStore.h"
#include "platform/core/Reflect.h"
#include "platform/core/Result.h"
#include "platform/input/Input.h"

namespace zel {
class Engine;
}

namespace Zelvarra {

struct InputBinding {
  std::vector<std::string> keys;
  std::vector<std::string> buttons;
  ZEL_FIELDS(keys, buttons)

  // Resolved by InputBindings::Resolve.
  std::vector<zel::Key> keyCodes;
  std::vector<zel::GamepadButton> buttonCodes;
};

class InputBindings : public zel::Asset {
 public:
  // Held controls: they hold the ride screen's buttons of the same name.
  InputBinding throttle, brake, left, right, wheelie, rev;
  // One-shot controls: act on the press.
  InputBinding ride, trick, view, pause;
  /// Gamepad triggers at or past this (0..1) hold throttle (right) and brake (left).
  float triggerThreshold = 0.3f;
  /// Left stick deflections below this fraction read as zero; above it they rise from 0 again.
  float stickDeadZone = 0.2f;
  ZEL_FIELDS(throttle, brake, left, right, wheelie, rev, ride, trick, view, pause, triggerThreshold, stickDeadZone)

  /// Turns the names into codes; fails naming the first unknown name (the codes are then left
  /// as they were, so a bad edit never unbinds the controls).
  zel::Result<void> Resolve();
  /// The binding of a control by its name in the table ("throttle", "view", ...); null for none.
  const InputBinding* Find(std::string_view control) const;

  /// The asset loader: a strict JSON record whose names must all resolve.
  static zel::Result<std::unique_ptr<InputBindings>> Load(zel::Engine& engine, const std::string& path);

 private:
  /// Every control with its name in the table.
  template <class Self>
  static auto Table(Self& s) {
    using B = std::conditional_t<std::is_const_v<Self>, const InputBinding*, InputBinding*>;
    return std::array<std::pair<const char*, B>, 10>{{{"throttle", &s.throttle},
                                                      {"brake", &s.brake},
                                                      {"left", &s.left},
                                                      {"right", &s.right},
                                                      {"wheelie", &s.wheelie},
                                                      {"rev", &s.rev},
                                                      {"ride", &s.ride},
                                                      {"trick", &s.trick},
                                                      {"view", &s.view},
                                                      {"pause", &s.pause}}};
  }
};

/// What a keycap shows for a key name of the table ("LeftShift" reads "Shift").
std::string KeyDisplayName(const std::string& name);
/// zel::Key::None for an unknown name.
zel::Key KeyFromName(const std::string& name);
/// false for an unknown name.
bool GamepadButtonFromName(const std::string& name, zel::GamepadButton& out);

}  // namespace Zelvarra
