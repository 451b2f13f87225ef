/*
 * Adds the settings subcommands to the command line and carries them out on the SQLite store.
 * Parsing only fills a SettingsCommand: each subcommand's callback notes its name as the action,
 * and RunSettingsCommand acts on it afterwards. Text from the user is parsed into a typed value
 * before it is stored, and stored text is escaped before it is printed. The exit status is 0 on
 * success, 1 when the store or a key cannot be had or written, and 2 for input that is refused.
 */
#include "app/SettingsCommand.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "Scripts/SaveGame/SettingKeys.h"
#include "app/DataDir.h"
#include "platform/device/DataFolder.h"
#include "platform/device/Settings.h"
#include "platform/device/SqliteSettingsStore.h"

namespace zelapp {

namespace {

constexpr size_t kMaxKey = 256;
constexpr size_t kMaxValue = 1 << 20;

std::string FormatFloat(float f) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, r.ptr);
}

// One line per value: control characters and backslashes are escaped.
std::string Printable(const std::string& s) {
  std::string out;
  // Unsigned matters here: as a signed char, a UTF-8 byte above 0x7f would be negative and be
  // escaped as a control character.
  for (unsigned char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c < 0x20 || c == 0x7f) {
      char buf[8];
      // Byte 0x1b, for example, becomes the four characters \x1b.
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else out += static_cast<char>(c);
  }
  return out;
}

std::string Format(const zel::SettingValue& v) {
  if (const int* i = std::get_if<int>(&v)) return std::to_string(*i);
  if (const float* f = std::get_if<float>(&v)) return FormatFloat(*f);
  return Printable(std::get<std::string>(v));
}

// The whole text must be the number. "42" passes; "42x", " 42", "+42" and values beyond int give
// nothing, since from_chars skips no blanks, takes no plus sign and reports overflow.
std::optional<int> ParseInt(const std::string& s) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

std::optional<float> ParseFloat(const std::string& s) {
  float v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars also reads "inf" and "nan", so finiteness needs a check of its own.
  if (ec != std::errc() || p != s.data() + s.size() || s.empty() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<zel::SettingType> TypeFromName(const std::string& name) {
  if (name == "int") return zel::SettingType::Int;
  if (name == "float") return zel::SettingType::Float;
  if (name == "string") return zel::SettingType::String;
  return std::nullopt;
}

bool ValidKey(const std::string& key) {
  if (key.empty() || key.size() > kMaxKey) return false;
  // Bytes from 0x80 up pass, so keys may hold UTF-8. The length limit therefore counts bytes.
  for (unsigned char c : key)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

// The type comes from --type, else from the value already stored, else from the known keys, else
// from the look of the text. So "1" stays a float on a key that holds a float, but becomes an int
// on an unknown key, where "1.5" becomes a float and "abc" a string.
int Set(zel::SettingsStore& store, const SettingsCommand& cmd) {
  std::optional<zel::SettingType> type;
  if (!cmd.type.empty()) type = TypeFromName(cmd.type);
  else if (auto stored = store.Get(cmd.key)) type = zel::TypeOf(*stored);
  else if (auto known = Zelvarra::SettingKeys::TypeOfKey(cmd.key)) type = known;
  else type = ParseInt(cmd.value) ? zel::SettingType::Int
              : ParseFloat(cmd.value) ? zel::SettingType::Float
                                      : zel::SettingType::String;
  if (cmd.value.size() > kMaxValue) {
    std::fprintf(stderr, "value too long (at most %zu bytes)\n", kMaxValue);
    return 2;
  }
  // The type is set by now: the IsMember check on --type lets through only names that TypeFromName
  // knows.
  switch (*type) {
    case zel::SettingType::Int:
      if (auto v = ParseInt(cmd.value)) store.SetInt(cmd.key, *v);
      else {
        std::fprintf(stderr, "'%s' is not a whole number (the key holds an int); nothing stored\n",
                     Printable(cmd.value).c_str());
        return 2;
      }
      break;
    case zel::SettingType::Float:
      if (auto v = ParseFloat(cmd.value)) store.SetFloat(cmd.key, *v);
      else {
        std::fprintf(stderr, "'%s' is not a finite number (the key holds a float); nothing stored\n",
                     Printable(cmd.value).c_str());
        return 2;
      }
      break;
    case zel::SettingType::String: store.SetString(cmd.key, cmd.value); break;
  }
  // The value counts as stored only once the flush succeeds.
  return store.Flush() ? 0 : 1;
}

}  // namespace

// The options and callbacks keep references to cmd, so it must outlive the parsing.
CLI::App* AddSettingsCommand(CLI::App& cli, SettingsCommand& cmd) {
  CLI::App* s = cli.add_subcommand("settings", "Print and edit the stored settings");
  s->require_subcommand(1);
  // Lets options of the parent command stand after the subcommand as well.
  s->fallthrough();
  s->add_subcommand("list", "Every key, one key=value line each")->fallthrough()->final_callback([&cmd] {
    cmd.action = "list";
  });
  CLI::App* get = s->add_subcommand("get", "The value of one key")->fallthrough();
  get->add_option("KEY", cmd.key, "Key")->required();
  get->final_callback([&cmd] { cmd.action = "get"; });
  CLI::App* set = s->add_subcommand("set", "Store a value")->fallthrough();
  set->add_option("KEY", cmd.key, "Key")->required();
  set->add_option("VALUE", cmd.value, "Value")->required();
  set->add_option("--type", cmd.type, "int, float or string (default: the key's type)")
      ->check(CLI::IsMember({"int", "float", "string"}));
  set->final_callback([&cmd] { cmd.action = "set"; });
  CLI::App* unset = s->add_subcommand("unset", "Remove a key")->fallthrough();
  unset->add_option("KEY", cmd.key, "Key")->required();
  unset->final_callback([&cmd] { cmd.action = "unset"; });
  return s;
}

int RunSettingsCommand(const SettingsCommand& cmd, const std::string& dataDir) {
  // The list action takes no key, so an empty one is fine there.
  if (cmd.action != "list" && !ValidKey(cmd.key)) {
    std::fprintf(stderr, "invalid key: 1 to %zu characters, no control characters\n", kMaxKey);
    return 2;
  }
  const std::string folder = zel::ResolveDataFolder(DataDirFromOption(dataDir));
  if (folder.empty()) return 1;
  auto store = zel::SqliteSettingsStore::Open(folder + zel::Settings::kFileName);
  if (!store) return 1;
  if (cmd.action == "list") {
    for (const auto& [key, value] : store->Entries()) std::printf("%s=%s\n", Printable(key).c_str(), Format(value).c_str());
    return 0;
  }
  if (cmd.action == "get") {
    auto v = store->Get(cmd.key);
    if (!v) {
      std::fprintf(stderr, "no such key: %s\n", Printable(cmd.key).c_str());
      return 1;
    }
    std::printf("%s\n", Format(*v).c_str());
    return 0;
  }
  if (cmd.action == "set") return Set(*store, cmd);
  if (cmd.action == "unset") {
    // Unlike get, this does not look whether the key exists.
    store->DeleteKey(cmd.key);
    return store->Flush() ? 0 : 1;
  }
  // Reached when the action is none of the four, such as when no subcommand has set it.
  return 2;
}

}  // namespace zelapp
