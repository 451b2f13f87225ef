// The bike spawner: an unowned root copy of a list entry's template at the template's own place; an index from outside
// the list is refused with a log line and creates nothing.
#include <gtest/gtest.h>

#include "Scripts/GameTypes.h"
#include "Scripts/Garage/GarageSpawn.h"
#include "Scripts/Multiplayer/New/RideSceneTypes.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "tests/support/EngineFixture.h"

namespace zeltest {
namespace {

// Runs the spawner against the game's own bike list instead of a made-up one, so the indexes used
// in the tests are entries of garage/GarageData.json.
class GarageSpawnTest : public EngineTest {
 protected:
  void SetUp() override {
    // Types and loaders are registered before the list is loaded and before a bike is instantiated
    // from it.
    Zelvarra::RegisterGameTypes();
    Zelvarra::RegisterRideSceneTypes();
    Zelvarra::RegisterGameLoaders(engine);
    auto list = engine.assets().Load<Zelvarra::GarageData>("garage/GarageData.json");
    ASSERT_TRUE(list) << list.error();
    spawn = engine.CreateNode("Spawner")->AddComponent<Zelvarra::GarageSpawn>();
    spawn->garage = list.value();
  }
  Zelvarra::GarageSpawn* spawn = nullptr;
};

TEST_F(GarageSpawnTest, PublishesItselfAndCreatesRootBikes) {
  EXPECT_EQ(Zelvarra::GarageSpawn::instance, spawn);
  zel::Node* a = spawn->InstantiateBike(0);
  zel::Node* b = spawn->InstantiateBike(0);
  ASSERT_TRUE(a && b);
  // The same index gives a separate copy on each call, not a shared node.
  EXPECT_NE(a, b);
  EXPECT_NE(a->Find("PlayerZel"), nullptr);
  engine.DestroyImmediate(spawn->node());
  EXPECT_EQ(Zelvarra::GarageSpawn::instance, nullptr);
}

TEST_F(GarageSpawnTest, InstantiateBikeMakesAnUnownedRootAtTheTemplatesOwnPlace) {
  zel::Node* bike = spawn->InstantiateBike(3);
  ASSERT_NE(bike, nullptr);
  EXPECT_EQ(bike->parent(), nullptr);
  auto* moto = bike->GetComponent<Zelvarra::ZelController>();
  ASSERT_NE(moto, nullptr);
  // Whose bike it is, the caller decides.
  EXPECT_FALSE(moto->localplayer);
  // A second copy made straight from the template supplies the expected pose, so the test holds no
  // coordinates that would go stale when the template is moved.
  auto authored = engine.Instantiate(spawn->garage->bikes[3].prefabGame);
  ASSERT_TRUE(authored) << authored.error();
  EXPECT_EQ(bike->Position(), (*authored)->Position());
  EXPECT_EQ(bike->Rotation(), (*authored)->Rotation());
  EXPECT_NE(spawn->InstantiateBike(4), bike);
}

TEST_F(GarageSpawnTest, IndexOutsideTheListCreatesNothing) {
  // The size is cast to int so that it can stand in one list with -1. As an index it is the first
  // one past the end.
  const int size = static_cast<int>(spawn->garage->bikes.size());
  for (int index : {-1, size, 1 << 30}) {
    SCOPED_TRACE(index);
    // A new capture for each index, so the expected count is one line per refusal and does not add
    // up over the loop.
    zel::LogCapture log;
    EXPECT_EQ(spawn->InstantiateBike(index), nullptr);
    EXPECT_EQ(log.Count("fora da lista de motos"), 1);
  }
  // Without a list even index 0 is refused, and the caller gets null just as for a bad index.
  spawn->garage = nullptr;
  EXPECT_EQ(spawn->InstantiateBike(0), nullptr);
}

}  // namespace
}  // namespace zeltest
