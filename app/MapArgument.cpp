/*
 * Checks scene names from the command line against the build list before anything is loaded, and
 * answers a wrong one with the names that would have worked.
 */
#include "app/MapArgument.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"

namespace zelapp {

namespace {

// A prefix test only, so callers that need a real map must look in the build list too.
bool IsMap(const std::string& scene) { return scene.rfind("MAP", 0) == 0; }

std::string Listed(const std::vector<std::string>& names, bool mapsOnly) {
  std::string s;
  for (const std::string& n : names)
    if (!mapsOnly || IsMap(n)) s += (s.empty() ? "" : ", ") + n;
  return s;
}

}  // namespace

zel::Result<std::string> MapScene(zel::SceneManager& scenes, const std::string& arg) {
  const auto& list = scenes.BuildList();
  // Three digits at most keeps std::stoi within range. "7" and "007" both become MAP7, while
  // "1234" is taken as a name and fails the prefix test.
  const bool index = !arg.empty() && arg.size() <= 3 &&
                     std::all_of(arg.begin(), arg.end(), [](unsigned char c) { return std::isdigit(c); });
  const std::string name = index ? "MAP" + std::to_string(std::stoi(arg)) : arg;
  // Both tests are needed: the build list may hold scenes that are not maps.
  if (IsMap(name) && std::find(list.begin(), list.end(), name) != list.end()) return name;
  return zel::Error{"no map '" + arg + "' (an index or one of: " + Listed(list, true) + ")"};
}

zel::Result<std::string> SceneByName(zel::Engine& engine, const std::string& name) {
  const auto& list = engine.scenes().BuildList();
  if (std::find(list.begin(), list.end(), name) != list.end()) return name;
  // Other scene files (render checks) by a plain name only, so no path reaches the loader.
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_';
  });
  // An empty result from Resolve means no such file, which leads to the error below.
  if (plain && !engine.assets().Resolve("scenes/" + name + ".json").empty()) return name;
  return zel::Error{"no scene '" + name + "' (one of: " + Listed(list, false) + ", or a file under scenes/)"};
}

}  // namespace zelapp
