// `zelvarra map-tool`: colliders and culling distances added to a copy of a small map scene, a
// second run that adds nothing, the dry run, and the scenes it refuses.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "tests/app/BinaryRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class MapToolCommandTest : public zeltest::BinaryRunTest {
 protected:
  void SetUp() override {
    BinaryRunTest::SetUp();
    // A copy: the tool rewrites the file it is given.
    assets = dir / "assets";
    fs::create_directories(assets / "scenes");
    scene = assets / "scenes" / "MAP_TOOL.json";
    fs::copy_file(fs::path(ZEL_TEST_ASSET_DIR) / "scenes" / "MAP_TOOL.json", scene);
  }
  int Run(const std::string& args, const fs::path& root) {
    return RunBinary("ZELVARRA_ASSETS=" + root.string(), "map-tool " + args);
  }
  json Node(const json& doc, const std::string& name) const {
    for (const json& n : doc["roots"])
      if (n.value("name", "") == name) return n;
    return json();
  }
  static const json* Component(const json& node, const std::string& type) {
    for (const json& c : node["components"])
      if (c.value("type", "") == type) return &c;
    return nullptr;
  }
  fs::path assets, scene;
};

TEST_F(MapToolCommandTest, AddsWhatIsMissingOnceAndKeepsTheRest) {
  const std::string before = Slurp(scene.string());
  ASSERT_EQ(Run("--scene MAP_TOOL", assets), 0) << err;
  EXPECT_EQ(LinesWith("MAP_TOOL ").size(), 4u) << out;
  const json doc = json::parse(Slurp(scene.string()));

  // The kiosk had neither: a box around its mesh, culled after its 4 m.
  const json kiosk = Node(doc, "Kiosk");
  const json* box = Component(kiosk, "BoxCollider");
  ASSERT_NE(box, nullptr) << doc.dump(2);
  EXPECT_EQ((*box)["size"], json::array({2, 3, 4}));
  EXPECT_EQ((*box)["center"], json::array({0, 0, 0}));
  EXPECT_EQ((*Component(kiosk, "MeshRenderer"))["lodDistance"], 240);
  // The sign gets its collider in its own space; its culling distance stays the author's.
  const json& sign = kiosk["children"][0];
  ASSERT_NE(Component(sign, "BoxCollider"), nullptr);
  EXPECT_EQ((*Component(sign, "BoxCollider"))["size"], json::array({1, 0.5, 0.1}));
  EXPECT_EQ((*Component(sign, "MeshRenderer"))["lodDistance"], 90);
  // The bench keeps its one collider and gets the shortest distance; the ground is never culled.
  const json bench = Node(doc, "Bench");
  EXPECT_EQ(bench["components"].size(), 2u);
  EXPECT_EQ((*Component(bench, "MeshRenderer"))["lodDistance"], 120);
  EXPECT_FALSE(Component(Node(doc, "Ground"), "MeshRenderer")->contains("lodDistance"));
  EXPECT_EQ(Node(doc, "Ground")["components"].size(), 2u);
  EXPECT_NE(before, Slurp(scene.string()));

  // The written scene loads, and nothing is left to add: the file is not touched again.
  const std::string after = Slurp(scene.string());
  ASSERT_EQ(Run("--scene MAP_TOOL", assets), 0) << err;
  EXPECT_TRUE(LinesWith("MAP_TOOL ").empty()) << out;
  EXPECT_EQ(Slurp(scene.string()), after);
}

TEST_F(MapToolCommandTest, DryRunListsAndWritesNothing) {
  const std::string before = Slurp(scene.string());
  ASSERT_EQ(Run("--scene MAP_TOOL --dry-run", assets), 0) << err;
  EXPECT_EQ(LinesWith("MAP_TOOL Kiosk BoxCollider").size(), 1u) << out;
  EXPECT_EQ(LinesWith("MAP_TOOL Kiosk/Sign BoxCollider").size(), 1u) << out;
  EXPECT_EQ(LinesWith("MAP_TOOL Bench lodDistance=120").size(), 1u) << out;
  EXPECT_NE(err.find("dry run"), std::string::npos) << err;
  EXPECT_EQ(Slurp(scene.string()), before);
}

TEST_F(MapToolCommandTest, RefusesBadScenes) {
  // The same scene outside an assets folder (where generated scenes live) and a broken one.
  const fs::path other = dir / "generated";
  fs::create_directories(other / "scenes");
  fs::copy_file(scene, other / "scenes" / "MAP_TOOL.json");
  Write("assets/scenes/BROKEN.json", R"({ "roots": [ { "name": "A", "components": [ { "type": "Nope" } ] } ] })");
  struct Case {
    const char* args;
    fs::path root;
    int rc;
  } cases[] = {
      {"--scene ../scenes/MAP_TOOL", assets, 2},  // a path, not a name
      {"--scene NOPE", assets, 2},
      {"", assets, 2},  // --scene is required
      {"--scene MAP_TOOL", other, 4},
      {"--scene BROKEN", assets, 3},
      {"--help", assets, 0},
  };
  const std::string before = Slurp(scene.string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(Run(c.args, c.root), c.rc) << err;
    EXPECT_TRUE(LinesWith("MAP_TOOL ").empty()) << out;
  }
  EXPECT_EQ(Slurp(scene.string()), before);
  EXPECT_EQ(Slurp((other / "scenes" / "MAP_TOOL.json").string()), before);
}

}  // namespace
