// Garbled and out-of-range bike, pose and template files: each is refused at load with one
// message naming the file, the node and the field, and leaves nothing in the scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Scripts/GameTypes.h"
#include "Scripts/Zelvarra/Player/RigData.h"
#include "platform/anim/AnimTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "tests/support/EngineFixture.h"

namespace zeltest {
namespace {

namespace fs = std::filesystem;

// Feeds deliberately broken JSON through the game's own loaders and checks how each load fails.
// SetUp registers the component types and loaders and puts a temporary folder in front of the
// asset roots. The tests then rewrite one file name there, case after case, clearing the assets
// and loading again each time. A case passes when the error contains its expected fragment, so a
// fragment may leave out the file or node part of the message. TearDown deletes the folder.
class AuthoredLimits : public EngineTest {
 protected:
  void SetUp() override {
    Zelvarra::RegisterGameTypes();
    zel::RegisterAnimTypes();
    zel::RegisterAudioTypes();
    Zelvarra::RegisterGameLoaders(engine);
    // The process id and the test's name keep runs in parallel processes apart, e.g.
    // zel_limits_4242_BadPoseFilesEndWithTheirMessage.
    dir_ = fs::temp_directory_path() / ("zel_limits_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // This creates the parent folder too. Write needs both to exist, since an ofstream creates no
    // folders and fails silently.
    fs::create_directories(dir_ / "bad");
    // The existing roots stay in the list because the cases build on files this folder does not
    // hold, such as bikes/base_bike.json and rider/rider_poses.json.
    engine.assets().roots.insert(engine.assets().roots.begin(), dir_.string());
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // next load. Opening it truncates what the previous case wrote.
  void Write(const std::string& path, const std::string& text) { std::ofstream(dir_ / path) << text; }
  size_t NodeCount() { return engine.scenes().ActiveOrDefault()->RootNodes().size(); }
  fs::path dir_;
};

// A real bike (the base template) with one value overridden.
std::string Bike(const std::string& component, const std::string& field, const std::string& value) {
  // `value` is pasted in as raw JSON, so it can be a number or an array such as [0, 1e39, 0].
  // Bike("RigidBody", "mass", "0") yields "RigidBody": { "mass": 0 } under the override key "",
  // which addresses the root node, named 'Broken' in the messages.
  return R"({ "template": "bikes/base_bike.json", "name": "Broken",
             "overrides": { "": { "components": { ")" +
         component + R"(": { ")" + field + R"(": )" + value + " } } } } }";
}

TEST_F(AuthoredLimits, BadBikeAndTemplateFilesEndWithTheirMessage) {
  struct Case {
    const char* what;
    std::string text;
    // Which message is due depends on how far the value gets. 1e39 does not fit a float (about
    // 3.4e38 at most) and is refused as not finite, while 1e38 fits and fails the range 0 to
    // 100000. Likewise 4.5 gears is no whole number, but 12 is one and fails the range 1 to 8.
    std::string message;
  } cases[] = {
      {"massless bike", Bike("RigidBody", "mass", "0"),
       "bad/t.json: node 'Broken': RigidBody field 'mass': must be greater than 0 (is 0)"},
      {"negative mass", Bike("RigidBody", "mass", "-160"), "RigidBody field 'mass': must be greater than 0 (is -160)"},
      {"huge tuning value", Bike("ZelController", "torque", "1e38"),
       "node 'Broken': ZelController field 'torque': must be from 0 to 100000 (is 1e+38)"},
      {"beyond a float", Bike("ZelController", "maxspeed", "1e39"), "ZelController field 'maxspeed': expected a finite number"},
      {"gear count beyond int", Bike("ZelController", "gearcount", "1e30"),
       "ZelController field 'gearcount': expected a whole number"},
      {"fractional gear count", Bike("ZelController", "gearcount", "4.5"),
       "ZelController field 'gearcount': expected a whole number"},
      {"too many gears", Bike("ZelController", "gearcount", "12"),
       "ZelController field 'gearcount': must be from 1 to 8 (is 12)"},
      {"no gears", Bike("ZelController", "gearcount", "0"), "ZelController field 'gearcount': must be from 1 to 8 (is 0)"},
      {"zero top speed", Bike("ZelController", "maxspeed", "0"), "ZelController field 'maxspeed': must be from 1 to 1000"},
      {"negative drag", Bike("RigidBody", "drag", "-1"), "RigidBody field 'drag': must be at least 0 (is -1)"},
      {"vector beyond a float", Bike("ZelController", "centerOfMassOffset", "[0, 1e39, 0]"),
       "ZelController field 'centerOfMassOffset': expected 3 finite numbers"},
      {"iterations beyond int", Bike("RigidBody", "solverIterations", "5000000000"),
       "RigidBody field 'solverIterations': expected a whole number"},
      {"garbled", R"({ "name": "Bike", "components": [ )", "bad/t.json: not a valid JSON object"},
      {"zero radius", R"({ "name": "Ball", "components": [ { "type": "SphereCollider", "radius": 0 } ] })",
       "bad/t.json: node 'Ball': SphereCollider field 'radius': must be greater than 0 (is 0)"},
      {"flat box", R"({ "name": "Box", "components": [ { "type": "BoxCollider", "size": [1, 0, 1] } ] })",
       "node 'Box': BoxCollider field 'size': each side must be greater than 0"},
      {"node position beyond a float", R"({ "name": "Far", "position": [0, 1e300, 0] })",
       "bad/t.json: node 'Far': position must be three finite numbers"},
      {"layer beyond int", R"({ "name": "L", "layer": 10000000000 })", "node 'L': layer must be 0..31"},
      {"dangling reference", R"({ "name": "J", "components": [ { "type": "RigidBody" },
           { "type": "HingeJoint", "connectedBody": "Missing" } ] })",
       "bad/t.json: node 'J': HingeJoint field 'connectedBody': missing reference 'Missing'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share the path bad/t.json, so nothing loaded from it earlier may answer for the
    // new text.
    engine.assets().Clear();
    Write("bad/t.json", c.text);
    const size_t before = NodeCount();
    auto r = engine.Instantiate("bad/t.json");
    // Fatal, because r.error() below has a meaning only when the load failed.
    ASSERT_FALSE(r) << "loaded";
    EXPECT_NE(r.error().find(c.message), std::string::npos) << r.error();
    // One frame runs before the count, so nodes whose removal waits for the frame have gone by
    // then.
    engine.Frame(0.02f);
    EXPECT_EQ(NodeCount(), before) << "a failed load leaves nothing behind";
  }
}

// Pose files are loaded directly as RigData and no node is instantiated, so there is no scene
// count to compare. The fragments are short: the garbled file must be named, and the other two
// cases must name the offending field.
TEST_F(AuthoredLimits, BadPoseFilesEndWithTheirMessage) {
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  } cases[] = {
      {"garbled", R"({ "hips": [[0, 0, 0], )", "bad/p.json"},
      {"beyond a float", R"({ "base": "rider/rider_poses.json", "hips": { "Idle": [0, 1e39, 0] } })", "hips"},
      {"wrong type", R"({ "base": "rider/rider_poses.json", "hipsRot": "up" })", "hipsRot"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine.assets().Clear();
    Write("bad/p.json", c.text);
    auto r = engine.assets().Load<Zelvarra::RigData>("bad/p.json");
    ASSERT_FALSE(r) << "loaded";
    EXPECT_NE(r.error().find(c.message), std::string::npos) << r.error();
  }
}

}  // namespace
}  // namespace zeltest
