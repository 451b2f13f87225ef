// The shared ride record: the speed event and the respawn query.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Scripts/GameData/GameData.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "tests/support/EngineFixture.h"

using Zelvarra::GameData;

namespace {

TEST(GameDataSpeed, RaisesOnlyWhenTheWholeSpeedChanges) {
  GameData gd;
  std::vector<std::pair<int, int>> got;
  gd.onSpeedChanged.Add([&](int v, int g) { got.emplace_back(v, g); });
  gd.UpdateSpeed(0.7f, 1);     // 0 = lastvel at start: nothing
  gd.UpdateSpeed(-12.7f, 2);   // magnitude, truncated
  gd.UpdateSpeed(12.1f, 3);    // same whole speed: a gear change alone raises nothing
  gd.UpdateSpeed(13.0f, 3);
  gd.UpdateSpeed(-0.5f, 3);    // back to 0
  std::vector<std::pair<int, int>> want{{12, 2}, {13, 3}, {0, 3}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(gd.lastvel, 0);
}

TEST(GameDataSpeed, NoListenersIsFine) {
  GameData gd;
  gd.UpdateSpeed(50, 3);
  EXPECT_EQ(gd.lastvel, 50);
}

TEST(GameDataRespawn, NearestFirstOfTiesAndTheMapsOwnArrays) {
  GameData gd;
  zel::Component map;
  std::vector<zel::Vec3> pts{{10, 0, 0}, {-10, 0, 0}, {0, 0, 3}, {0, 0, -3}};
  std::vector<zel::Quat> dirs{zel::Euler(0, 10, 0), zel::Euler(0, 20, 0), zel::Euler(0, 30, 0), zel::Euler(0, 40, 0)};
  gd.SetRespawns(map, pts, dirs);
  struct Case {
    zel::Vec3 at;
    size_t want;
  } cases[] = {
      {{0, 0, 0}, 2},    // 2 and 3 tie: the earlier wins
      {{9, 0, 0}, 0},
      {{-6, 0, 0}, 1},
      {{0, 5, -4}, 3},
      {{5, 0, 0}, 0},    // 5 from 0, sqrt(34) from 2
  };
  for (const auto& c : cases) {
    auto r = gd.GetClosestRespawn(c.at);
    EXPECT_EQ(r.point, pts[c.want]);
    EXPECT_EQ(r.dir, dirs[c.want]);
  }
  // A point the map adds later is seen: the record holds the map's arrays, not copies.
  pts.push_back({0, 0, 0.5f});
  dirs.push_back(zel::Euler(0, 50, 0));
  EXPECT_EQ(gd.GetClosestRespawn({0, 0, 0}).point, zel::Vec3(0, 0, 0.5f));
}

TEST(GameDataRespawn, EmptyMapOrMissingDirectionDoesNotCrash) {
  zel::LogCapture log;
  GameData gd;
  auto r = gd.GetClosestRespawn({1, 2, 3});  // nothing handed over yet
  EXPECT_EQ(r.point, zel::Vec3(1, 2, 3));
  EXPECT_EQ(r.dir, zel::Quat(1, 0, 0, 0));
  std::vector<zel::Vec3> pts{{0, 0, 0}, {5, 0, 0}};
  std::vector<zel::Quat> dirs{zel::Euler(0, 90, 0)};
  zel::Component map;
  gd.SetRespawns(map, pts, dirs);
  r = gd.GetClosestRespawn({6, 0, 0});
  EXPECT_EQ(r.point, pts[1]);
  EXPECT_EQ(r.dir, zel::Quat(1, 0, 0, 0));
  EXPECT_TRUE(log.Contains("respawn"));
}

}  // namespace

namespace {

class GameDataSchemeTest : public zeltest::EngineTest {};

TEST_F(GameDataSchemeTest, ArrowButtonsByDefaultWithoutATouchScreen) {
  struct Case {
    const char* file;
    bool touch;
    int scheme;
  };
  const Case cases[] = {
      {"data/GameData.json", true, 0},              // a phone starts with the joystick
      {"data/GameData.json", false, 1},             // a desktop with the arrows the keys work
      {"data/gamedata_joystick.json", false, 0},    // a scheme the file names is kept
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << " touch " << c.touch);
    engine.GetSystem<zel::Device>().overrideTouch = c.touch;
    auto gd = GameData::Load(engine, c.file);
    ASSERT_TRUE(gd) << gd.error();
    EXPECT_EQ(gd.value()->currentUIControl, c.scheme);
  }
  EXPECT_FALSE(GameData::Load(engine, "data/no_such_file.json"));
}

}  // namespace
