/*
 * Registers the check-ui subcommand and runs it: scenes are loaded one after another in a headless
 * engine, and a finder component added to each root node collects the images to print. The parser
 * fills CheckUiCommand through a reference, so it must outlive the parse.
 */
#include "app/CheckUiCommand.h"

#include <CLI/CLI.hpp>

#include <cstdio>

#include "Scripts/GameTypes.h"
#include "Scripts/GetImagesWithoutSprite.h"
#include "app/ExitCode.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"

namespace zelapp {

CLI::App* AddCheckUiCommand(CLI::App& cli, CheckUiCommand& cmd) {
  CLI::App* c = cli.add_subcommand(
      "check-ui", "List the interface images that show no picture, one 'SCENE NODE-PATH' line each");
  c->footer(ExitCodeHelp());
  c->add_option("--scene", cmd.scenes, "Only this scene (a name from assets/scenes/build.json); repeatable");
  return c;
}

int RunCheckUiCommand(const CheckUiCommand& cmd) {
  zel::EngineSettings settings;
  settings.headless = true;
  zel::Engine engine(settings);
  Zelvarra::RegisterGameLoaders(engine);
  auto& scenes = engine.scenes();
  std::vector<std::string> names = cmd.scenes;
  if (names.empty()) names = scenes.BuildList();
  // The names are checked before the first load, so a misspelt one ends the run with no lines
  // printed. A scene that fails to load later ends it after the lines of the scenes before it.
  for (const std::string& n : names)
    if (scenes.BuildIndexOf(n) < 0) return Fail(ExitCode::Usage, "check-ui: no scene " + n + " in the build list");
  size_t total = 0;
  for (const std::string& n : names) {
    auto loaded = scenes.LoadSceneNow(n);
    if (!loaded) return Fail(ExitCode::Content, "scene " + n + ": " + loaded.error());
    for (zel::Node* root : loaded.value()->RootNodes()) {
      auto* finder = root->AddComponent<Zelvarra::GetImagesWithoutSprite>();
      finder->FindMissingSprites();
      for (zel::UiImage* img : finder->imgs) std::printf("%s %s\n", n.c_str(), img->node()->Path().c_str());
      total += finder->imgs.size();
    }
  }
  // The summary goes to stderr, which keeps stdout to the image lines alone for a script or a
  // diff.
  std::fprintf(stderr, "check-ui: %zu images without a picture in %zu scenes\n", total, names.size());
  return 0;
}

}  // namespace zelapp
