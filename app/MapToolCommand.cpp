#include "app/MapToolCommand.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>

#include "Scripts/GameTypes.h"
#include "app/ExitCode.h"
#include "platform/core/Engine.h"
#include "platform/core/Json.h"
#include "platform/core/SceneManager.h"
#include "platform/device/DataFolder.h"
#include "platform/render/Mesh.h"

namespace zelapp {

namespace {

namespace fs = std::filesystem;
using json = zel::ordered_json;

// Things this big are seen from anywhere on a map: never culled.
constexpr float kAlwaysSeen = 40.0f;
// A thin or flat mesh still gets a box the wheels can hit.
constexpr float kMinSide = 0.05f;

float Round(float v, float step) { return std::round(v / step) * step; }

// Millimetres, rounded in double so that 0.1 is written as 0.1.
double Mm(float v) { return std::round(double(v) * 1000.0) / 1000.0; }
json Vec(const zel::Vec3& v) { return json::array({Mm(v.x), Mm(v.y), Mm(v.z)}); }

// A node's own scale from its JSON ("scale": [x, y, z] or one number).
zel::Vec3 ScaleOf(const json& node) {
  auto s = node.find("scale");
  if (s == node.end()) return zel::Vec3(1.0f);
  if (s->is_number()) return zel::Vec3(s->get<float>());
  if (s->is_array() && s->size() == 3 && (*s)[0].is_number() && (*s)[1].is_number() && (*s)[2].is_number())
    return {(*s)[0].get<float>(), (*s)[1].get<float>(), (*s)[2].get<float>()};
  return zel::Vec3(1.0f);
}

// Culling distance for a thing of this size: 120 m for a bush, 60 m more per metre, 600 m at most;
// 0 (never) for the big ones.
float CullDistance(float size) {
  if (size > kAlwaysSeen) return 0.0f;
  return std::clamp(Round(60.0f * size, 10.0f), 120.0f, 600.0f);
}

struct Walk {
  zel::Engine& engine;
  const std::string& scene;
  int colliders = 0, lods = 0, templates = 0;
  std::string error;

  void Node(json& node, const std::string& parentPath, zel::Vec3 scale) {
    const std::string path =
        (parentPath.empty() ? "" : parentPath + "/") + node.value("name", std::string("(unnamed)"));
    if (node.contains("template")) {
      // Its meshes are the template's: edited there, not through every use.
      ++templates;
      return;
    }
    scale *= ScaleOf(node);
    if (auto cs = node.find("components"); cs != node.end() && cs->is_array()) Components(*cs, path, scale);
    if (auto ch = node.find("children"); ch != node.end() && ch->is_array())
      for (json& c : *ch)
        if (c.is_object()) Node(c, path, scale);
  }

  void Components(json& cs, const std::string& path, const zel::Vec3& scale) {
    bool hasCollider = false;
    json* renderer = nullptr;
    for (json& c : cs) {
      if (!c.is_object()) continue;
      const std::string type = c.value("type", std::string());
      if (type.size() >= 8 && type.ends_with("Collider")) hasCollider = true;
      if (type == "MeshRenderer" && !renderer) renderer = &c;
    }
    if (!renderer) return;
    auto m = renderer->find("mesh");
    if (m == renderer->end() || !m->is_string()) return;
    auto mesh = engine.assets().Load<zel::Mesh>(m->get<std::string>());
    if (!mesh) {
      error = path + ": " + mesh.error();
      return;
    }
    const zel::Bounds b = mesh.value()->bounds();
    if (b.Empty()) return;
    const zel::Vec3 size = glm::max(b.Size(), zel::Vec3(kMinSide));
    const bool hasLod = renderer->value("lodDistance", 0.0f) > 0.0f;
    if (!hasCollider) {
      json box = {{"type", "BoxCollider"}, {"size", Vec(size)}, {"center", Vec(b.Center())}};
      std::printf("%s %s BoxCollider size=%s center=%s\n", scene.c_str(), path.c_str(), box["size"].dump().c_str(),
                  box["center"].dump().c_str());
      cs.push_back(std::move(box));
      ++colliders;
    }
    const zel::Vec3 world = b.Size() * glm::abs(scale);
    const float lod = CullDistance(std::max({world.x, world.y, world.z}));
    if (!hasLod && lod > 0.0f) {
      std::printf("%s %s lodDistance=%g\n", scene.c_str(), path.c_str(), lod);
      // `renderer` may have moved with the push_back above: find it again.
      for (json& c : cs)
        if (c.is_object() && c.value("type", std::string()) == "MeshRenderer") {
          c["lodDistance"] = lod;
          break;
        }
      ++lods;
    }
  }
};

// True when `file` lies under one of the asset folders named "assets" (the source tree's, or a
// copy of one): generated folders are rebuilt from their generator, so edits there would be lost.
bool InAssetsFolder(const std::vector<std::string>& roots, const fs::path& file) {
  std::error_code ec;
  const fs::path f = fs::weakly_canonical(file, ec);
  if (ec) return false;
  for (const std::string& r : roots) {
    const fs::path root = fs::weakly_canonical(r, ec);
    if (ec || root.filename() != "assets") continue;
    auto [ri, fi] = std::mismatch(root.begin(), root.end(), f.begin(), f.end());
    if (ri == root.end()) return true;
  }
  return false;
}

}  // namespace

CLI::App* AddMapToolCommand(CLI::App& cli, MapToolCommand& cmd) {
  CLI::App* c = cli.add_subcommand(
      "map-tool",
      "Give every mesh of a hand-made map scene that lacks them a box collider and a culling distance, and "
      "rewrite the scene file; one 'SCENE NODE-PATH ADDITION' line each");
  c->footer(ExitCodeHelp());
  c->add_option("--scene", cmd.scene, "The scene, a name of assets/scenes/ (MAP_TEST)")->required();
  c->add_flag("--dry-run", cmd.dryRun, "List what would be added and write nothing");
  return c;
}

int RunMapToolCommand(const MapToolCommand& cmd) {
  static const std::regex kName("[A-Za-z0-9_]{1,64}");
  if (!std::regex_match(cmd.scene, kName))
    return Fail(ExitCode::Usage, "map-tool: not a scene name: '" + cmd.scene + "' (letters, digits and _)");
  zel::EngineSettings settings;
  settings.headless = true;
  zel::Engine engine(settings);
  Zelvarra::RegisterGameLoaders(engine);
  const std::string file = engine.assets().Resolve("scenes/" + cmd.scene + ".json");
  if (file.empty()) return Fail(ExitCode::Usage, "map-tool: no scene " + cmd.scene + " in the asset folders");
  if (!InAssetsFolder(engine.assets().roots, file))
    return Fail(ExitCode::File, "map-tool: " + file + " is not under an assets folder; edit what generates it");
  // The scene must load as it is: a broken one is mended by hand first.
  auto loaded = engine.scenes().LoadSceneNow(cmd.scene);
  if (!loaded) return Fail(ExitCode::Content, "scene " + cmd.scene + ": " + loaded.error());

  auto text = zel::ReadWholeFile(file);
  if (!text) return Fail(ExitCode::File, "map-tool: " + text.error());
  json doc = json::parse(text.value(), nullptr, false, true);
  if (doc.is_discarded() || !doc.is_object())
    return Fail(ExitCode::Content, "map-tool: " + file + " is not a JSON object");
  Walk walk{engine, cmd.scene};
  if (auto roots = doc.find("roots"); roots != doc.end() && roots->is_array())
    for (json& n : *roots)
      if (n.is_object()) walk.Node(n, "", zel::Vec3(1.0f));
  if (!walk.error.empty()) return Fail(ExitCode::Content, "map-tool: " + walk.error);

  const bool changed = walk.colliders + walk.lods > 0;
  if (changed && !cmd.dryRun) {
    auto w = zel::WriteFileAtomic(file, doc.dump(2) + "\n");
    if (!w) return Fail(ExitCode::File, "map-tool: " + w.error());
  }
  std::fprintf(stderr, "map-tool: %s%d colliders and %d culling distances %s %s; %d template nodes left to their files\n",
               cmd.dryRun ? "dry run: " : "", walk.colliders, walk.lods,
               cmd.dryRun ? "would be added to" : "added to", file.c_str(), walk.templates);
  return 0;
}

}  // namespace zelapp
