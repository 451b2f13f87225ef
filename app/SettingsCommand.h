#pragma once
// `zelvarra settings list|get KEY|set KEY VALUE|unset KEY [--type int|float|string] [--data-dir DIR]`:
// a maintainer's window into the settings store. `list` prints one key=value line per key.
#include <string>

namespace CLI {
class App;
}

namespace zelapp {

struct SettingsCommand {
  std::string action;
  std::string key;
  std::string value;
  /// "int", "float", "string" or "" (the stored type, else the game's type for the key, else
  /// whatever the value reads as).
  std::string type;
};

/// Adds the settings subcommand to `cli` and returns it (true after a parse that chose it).
CLI::App* AddSettingsCommand(CLI::App& cli, SettingsCommand& cmd);
/// Runs the parsed command on the store in `dataDir` ("" = the default folder); exit status.
int RunSettingsCommand(const SettingsCommand& cmd, const std::string& dataDir);

}  // namespace zelapp
