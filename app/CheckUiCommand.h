#pragma once
// `zelvarra check-ui [--scene NAME]...`: a maintainer's check of the interface assets. Loads each
// scene of the build list (or the ones named) headless and prints one line per interface image
// that has no picture: "SCENE NODE-PATH". Plain colour panels are listed too, by design: the list
// is for a person to read, so the run succeeds whatever it finds.
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace zelapp {

struct CheckUiCommand {
  /// Scene names; empty: every scene of the build list.
  std::vector<std::string> scenes;
};

/// Adds the check-ui subcommand to `cli` and returns it.
CLI::App* AddCheckUiCommand(CLI::App& cli, CheckUiCommand& cmd);
/// Exit status: 0 after listing, Usage for a scene that does not exist, Content for one that does
/// not load.
int RunCheckUiCommand(const CheckUiCommand& cmd);

}  // namespace zelapp
