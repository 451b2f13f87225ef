#pragma once
// The --data-dir option: the folder for saved data instead of $XDG_DATA_HOME/zelvarra.
#include <string>

namespace CLI {
class App;
}
namespace zel {
class Engine;
}

namespace zelapp {

/// Adds --data-dir DIR to `cli` (subcommands with fallthrough see it too).
void AddDataDirOption(CLI::App& cli, std::string& dir);
/// The folder the options name, made absolute; "" when none was given.
std::string DataDirFromOption(const std::string& dir);
/// Points the engine's saved data at `dir` (nothing when empty).
void ApplyDataDir(zel::Engine& engine, const std::string& dir);

}  // namespace zelapp
