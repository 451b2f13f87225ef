#pragma once
// What --map and --scene name: scenes by name only, so no path can reach the scene loader from
// the command line.
#include <string>

#include "platform/core/Result.h"

namespace zel {
class Engine;
class SceneManager;
}  // namespace zel

namespace zelapp {

/// The map scene for a --map argument: an index N is "MAPN", a name ("MAP_TEST") is itself; it
/// must be a map of the build list. The error lists the maps there are.
zel::Result<std::string> MapScene(zel::SceneManager& scenes, const std::string& arg);
/// `name` when it is a scene of the build list or a scene file of that plain name (for --scene).
zel::Result<std::string> SceneByName(zel::Engine& engine, const std::string& name);

}  // namespace zelapp
