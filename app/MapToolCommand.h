#pragma once
// `zelvarra map-tool --scene NAME [--dry-run]`: a maintainer's aid for hand-made map scenes. Every
// node of the scene file (not of the templates it references) that draws a mesh gets what the
// ride needs from it: a box collider around the mesh when it has no collider, and a culling
// distance after its size when it has none. One line per addition, "SCENE NODE-PATH WHAT", then
// the file is rewritten whole; a second run adds nothing.
#include <string>

namespace CLI {
class App;
}

namespace zelapp {

struct MapToolCommand {
  std::string scene;
  /// List what would be added; write nothing.
  bool dryRun = false;
};

/// Adds the map-tool subcommand to `cli` and returns it.
CLI::App* AddMapToolCommand(CLI::App& cli, MapToolCommand& cmd);
/// Exit status: 0 done (or nothing to add), Usage for a bad or unknown scene name, Content for a
/// scene that does not load, File for a scene file outside an assets folder or one that cannot be
/// written.
int RunMapToolCommand(const MapToolCommand& cmd);

}  // namespace zelapp
