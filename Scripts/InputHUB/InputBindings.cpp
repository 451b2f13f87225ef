/*
 * Translates the names in the bindings table into the codes that input polling compares. Load
 * reads the record and calls Resolve, which looks up each name and stores the new codes only when
 * all of them are known. After the name lists are edited Resolve must run again, since polling
 * reads the codes and not the names. Find and Resolve both walk Table, so that list decides which
 * controls they cover.
 */
#include "Scripts/InputHUB/InputBindings.h"

#include <array>
#include <utility>

#include "platform/core/FieldReader.h"

namespace Zelvarra {

namespace {

using zel::GamepadButton;
using zel::Key;

// Matched exactly, including case. Letters, digits and function keys are absent because
// KeyFromName computes them.
const std::pair<const char*, Key> kKeyNames[] = {
    {"Return", Key::Return},         {"Escape", Key::Escape},         {"Backspace", Key::Backspace},
    {"Tab", Key::Tab},               {"Space", Key::Space},           {"Right", Key::Right},
    {"Left", Key::Left},             {"Down", Key::Down},             {"Up", Key::Up},
    {"LeftCtrl", Key::LeftCtrl},     {"LeftShift", Key::LeftShift},   {"LeftAlt", Key::LeftAlt},
    {"RightCtrl", Key::RightCtrl},   {"RightShift", Key::RightShift}, {"RightAlt", Key::RightAlt},
};

const std::pair<const char*, GamepadButton> kButtonNames[] = {
    {"A", GamepadButton::A},
    {"B", GamepadButton::B},
    {"X", GamepadButton::X},
    {"Y", GamepadButton::Y},
    {"Back", GamepadButton::Back},
    {"Guide", GamepadButton::Guide},
    {"Start", GamepadButton::Start},
    {"LeftStick", GamepadButton::LeftStick},
    {"RightStick", GamepadButton::RightStick},
    {"LeftShoulder", GamepadButton::LeftShoulder},
    {"RightShoulder", GamepadButton::RightShoulder},
    {"DpadUp", GamepadButton::DpadUp},
    {"DpadDown", GamepadButton::DpadDown},
    {"DpadLeft", GamepadButton::DpadLeft},
    {"DpadRight", GamepadButton::DpadRight},
};

}  // namespace

// Tries a single character, then a function key, then the table. An empty name or a lowercase "w"
// matches none of these and gives Key::None.
Key KeyFromName(const std::string& name) {
  if (name.size() == 1) {
    char c = name[0];
    // Relies on the letter codes being consecutive: "C" is Key::A + 2.
    if (c >= 'A' && c <= 'Z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
    if (c >= '1' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Num1) + (c - '1'));
    if (c == '0') return Key::Num0;
  }
  // "F" alone was already taken as a letter above. No name in the table starts with F, so longer
  // ones can be settled here.
  if (name.size() >= 2 && name[0] == 'F') {
    int n = 0;
    for (size_t i = 1; i < name.size(); ++i) {
      // Testing n before it grows keeps long digit strings from overflowing: "F1234" reaches 123
      // and stops at the 4, while "F13" passes the loop and fails the range test below.
      if (name[i] < '0' || name[i] > '9' || n > 12) return Key::None;
      n = n * 10 + (name[i] - '0');
    }
    if (n >= 1 && n <= 12) return static_cast<Key>(static_cast<int>(Key::F1) + n - 1);
    return Key::None;
  }
  for (const auto& [n, k] : kKeyNames)
    if (name == n) return k;
  return Key::None;
}

// `out` is written only on a match.
bool GamepadButtonFromName(const std::string& name, GamepadButton& out) {
  for (const auto& [n, b] : kButtonNames)
    if (name == n) {
      out = b;
      return true;
    }
  return false;
}

// The pointer leads into this object, so it is valid only as long as the table lives.
const InputBinding* InputBindings::Find(std::string_view control) const {
  for (const auto& [name, b] : Table(*this))
    if (control == name) return b;
  return nullptr;
}

// Names without an entry, such as "W", come back unchanged. The result is for display only:
// "Shift" stands for two keys and KeyFromName does not know it.
std::string KeyDisplayName(const std::string& name) {
  // The table's names are the code's; a keycap shows what is printed on the key.
  const std::pair<const char*, const char*> shown[] = {
      {"LeftShift", "Shift"}, {"RightShift", "Shift"}, {"LeftCtrl", "Ctrl"},   {"RightCtrl", "Ctrl"},
      {"LeftAlt", "Alt"},     {"RightAlt", "Alt"},     {"Return", "Enter"},    {"Escape", "Esc"},
      {"Backspace", "Bksp"},
  };
  for (const auto& [from, to] : shown)
    if (name == from) return to;
  return name;
}

zel::Result<void> InputBindings::Resolve() {
  const auto all = Table(*this);
  // Codes gather here first, entry i belonging to all[i], so an early return leaves the bindings
  // untouched. The size must match the number of rows in Table.
  std::array<std::vector<Key>, 10> keys;
  std::array<std::vector<GamepadButton>, 10> buttons;
  for (size_t i = 0; i < all.size(); ++i) {
    const auto& [action, b] = all[i];
    for (const auto& name : b->keys) {
      Key k = KeyFromName(name);
      if (k == Key::None) return zel::Error{std::string(action) + ": tecla desconhecida '" + name + "'"};
      keys[i].push_back(k);
    }
    for (const auto& name : b->buttons) {
      GamepadButton g{};
      if (!GamepadButtonFromName(name, g))
        return zel::Error{std::string(action) + ": botão de controle desconhecido '" + name + "'"};
      buttons[i].push_back(g);
    }
  }
  // Reached only when every name resolved. A control whose name lists are empty gets empty code
  // lists and is thereby unbound.
  for (size_t i = 0; i < all.size(); ++i) {
    all[i].second->keyCodes = std::move(keys[i]);
    all[i].second->buttonCodes = std::move(buttons[i]);
  }
  return {};
}

zel::Result<std::unique_ptr<InputBindings>> InputBindings::Load(zel::Engine& engine, const std::string& path) {
  auto r = zel::FieldReader::LoadDataAsset<InputBindings>(engine, path);
  if (!r) return zel::Error{r.error()};
  auto b = std::move(r.value());
  // The message gains the path here, so it reads as path, control, then the unknown name.
  if (auto ok = b->Resolve(); !ok) return zel::Error{path + ": " + ok.error()};
  return b;
}

}  // namespace Zelvarra
