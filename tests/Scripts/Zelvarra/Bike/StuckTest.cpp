// A bike that cannot ride on (on its back, on its side, held against a wall with the throttle
// open) counts as crashed after three seconds, so the fall screen gives the player a way out.
#include <gtest/gtest.h>

#include "platform/physics/BoxCollider.h"
#include "tests/Scripts/Zelvarra/Bike/BikeRig.h"

namespace zeltest {
namespace {

enum class Outcome { CrashedAtThreeSeconds, CrashedByThreeSeconds, UprightOrCrashed, Riding };

struct StuckCase {
  const char* name;
  /// Roll about the bike's forward axis, then pitch about its right axis, it is put down with (degrees).
  float roll, pitch;
  /// Metres to a wall across its way, 0 for none.
  float wall;
  float throttle;
  Outcome outcome;
};

class Stuck : public BikeRig, public ::testing::WithParamInterface<StuckCase> {};

TEST_P(Stuck, NeverLiesStuckForMoreThanThreeSeconds) {
  const StuckCase& c = GetParam();
  if (c.wall > 0.0f) {
    zel::Node* wall = engine.CreateNode("Wall");
    wall->SetPosition({0, 1.5f, c.wall});
    wall->AddComponent<zel::BoxCollider>()->size = {40, 3, 1};
  }
  const float y = c.roll == 0.0f ? 0.05f : 1.0f;
  const zel::Quat rot = zel::AngleAxis(c.roll, zel::kForward) * zel::AngleAxis(c.pitch, zel::kRight);
  auto* bike = SpawnPrefab("bikes/test_bike.json", {0, y, 0}, rot);
  ASSERT_NE(bike, nullptr);
  Hold(c.throttle);
  float crashedAt = -1.0f;
  for (float t = 0.0f; t < 4.0f; t += kStep) {
    Step();
    if (bike->crashed && crashedAt < 0.0f) crashedAt = t;
  }
  const bool upright = bike->tchassis->Up().y > 0.9f;
  switch (c.outcome) {
    case Outcome::CrashedAtThreeSeconds:
    case Outcome::CrashedByThreeSeconds:
      // Three seconds from the moment the throttle (ramped in a quarter second) is open.
      EXPECT_LE(crashedAt, 3.3f);
      if (c.outcome == Outcome::CrashedAtThreeSeconds) EXPECT_GE(crashedAt, 2.9f);
      EXPECT_TRUE(bike->crashed) << "pitch " << bike->wheelieAngle << ", speed " << bike->bikeSpeed << " km/h, up " << bike->tchassis->Up().y;
      // The usual crash follows: the crash colliders in place of the ridden ones.
      EXPECT_TRUE(bike->ragbikecol->ActiveSelf());
      EXPECT_FALSE(bike->normalCol[0]->enabled());
      break;
    case Outcome::UprightOrCrashed:
      EXPECT_TRUE(upright || bike->crashed) << "up " << bike->tchassis->Up().y;
      break;
    case Outcome::Riding:
      EXPECT_FALSE(bike->crashed) << "crashed after " << crashedAt << " s";
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Stuck,
    ::testing::Values(StuckCase{"OnItsBackNoseDown", 180, 5, 0, 0, Outcome::CrashedByThreeSeconds},
                      StuckCase{"OnItsBackNoseUp", 180, -5, 0, 0, Outcome::CrashedByThreeSeconds},
                      StuckCase{"OnItsSide", 90, 0, 0, 0, Outcome::UprightOrCrashed},
                      StuckCase{"OnItsSideThrottleOpen", -90, 0, 0, 1, Outcome::UprightOrCrashed},
                      StuckCase{"AgainstAWallThrottleOpen", 0, 0, 1.5f, 1, Outcome::CrashedAtThreeSeconds},
                      StuckCase{"AgainstAWallThrottleShut", 0, 0, 1.5f, 0, Outcome::Riding},
                      StuckCase{"StandingStill", 0, 0, 0, 0, Outcome::Riding},
                      StuckCase{"RidingOff", 0, 0, 0, 1, Outcome::Riding}),
    [](const auto& info) { return std::string(info.param.name); });

class StuckAgain : public BikeRig {};

TEST_F(StuckAgain, ATimeFreeOfTheWallStartsTheCountAgain) {
  zel::Node* wall = engine.CreateNode("Wall");
  wall->SetPosition({0, 1.5f, 1.5f});
  wall->AddComponent<zel::BoxCollider>()->size = {40, 3, 1};
  auto* bike = SpawnPrefab("bikes/test_bike.json");
  ASSERT_NE(bike, nullptr);
  Hold(1);
  Ride(2.5f);
  Hold(0);  // the throttle shut for a moment
  Ride(0.5f);
  Hold(1);
  Ride(2.5f);
  EXPECT_FALSE(bike->crashed);
  Ride(1.0f);
  EXPECT_TRUE(bike->crashed);
}

}  // namespace
}  // namespace zeltest
