// Respawn points: handed to the game state when the map starts; the wall-following direction tool.
#include <gtest/gtest.h>

#include <cmath>

#include "Scripts/GameData/GameData.h"
#include "Scripts/GameTypes.h"
#include "Scripts/Respawn/RespawnData.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/physics/BoxCollider.h"
#include "tests/support/EngineFixture.h"

namespace zeltest {
namespace {

class RespawnTest : public EngineTest {
 protected:
  void SetUp() override { Zelvarra::RegisterGameTypes(); }
  void Wall(const zel::Vec3& at, const zel::Vec3& size) {
    zel::Node* n = engine.CreateNode("Wall");
    n->SetPosition(at);
    n->AddComponent<zel::BoxCollider>()->size = size;
  }
};

TEST_F(RespawnTest, StartHandsTheMapsOwnArraysToTheGameState) {
  Zelvarra::GameData gd;
  auto* r = engine.CreateNode("Respawns")->AddComponent<Zelvarra::RespawnData>();
  r->gameData = &gd;
  r->respawnPoints = {{0, 0, 0}, {10, 0, 0}};
  r->respawDir = {zel::Euler(0, 0, 0), zel::Euler(0, 90, 0)};
  engine.Frame(0.02f);
  EXPECT_EQ(gd.respawns(), &r->respawnPoints);
  EXPECT_EQ(gd.dirs(), &r->respawDir);
  EXPECT_EQ(gd.GetClosestRespawn({9, 0, 0}).dir, zel::Euler(0, 90, 0));
}

TEST_F(RespawnTest, FindDirRunsAlongTheNearestWallWithTheWallOnTheLeft) {
  auto* r = engine.CreateNode("Respawns")->AddComponent<Zelvarra::RespawnData>();
  Wall({5, 1, 0}, {1, 4, 40});    // 4.5 m to the east
  Wall({0, 1, -20}, {40, 4, 1});  // 19.5 m to the south
  engine.Frame(0.02f);
  const zel::Quat q = r->FindDir({0, 1, 0});
  const zel::Vec3 fwd = q * zel::kForward;
  EXPECT_NEAR(fwd.z, -1.0f, 1e-4f);  // east is 90 degrees; +90 faces south
  EXPECT_NEAR((q * zel::kRight).x, -1.0f, 1e-4f);  // so the wall (east) is on the left
  // Nothing within 50 m: the 0 degree ray, turned by 90: facing east.
  const zel::Vec3 open = r->FindDir({0, 1, 500}) * zel::kForward;
  EXPECT_NEAR(open.x, 1.0f, 1e-4f);
}

}  // namespace
}  // namespace zeltest
