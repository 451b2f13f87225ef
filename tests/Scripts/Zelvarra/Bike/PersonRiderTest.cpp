// The person-like rider: keys on or off, decided on what it saw a reaction time ago.
#include <gtest/gtest.h>

#include "Scripts/InputHUB/InputData.h"
#include "Scripts/Zelvarra/Bike/PersonRider.h"
#include "tests/Scripts/Zelvarra/Bike/BikeRig.h"

namespace zeltest {
namespace {

using Zelvarra::PersonRider;

struct RuleCase {
  const char* name;
  bool riding;
  float pitchBefore, pitch, kmh;
  bool wheelie, throttle, brake;
};

class PersonRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(PersonRule, PressesTheKeysOfTheRule) {
  const RuleCase& c = GetParam();
  PersonRider r;  // band 20-30, brake from 45, looking 0.3 s ahead
  const auto k = r.Decide({0.0f, c.pitchBefore, c.kmh, 0.0f}, {0.1f, c.pitch, c.kmh, 0.0f}, c.riding);
  EXPECT_EQ(k.wheelie, c.wheelie);
  EXPECT_EQ(k.throttle, c.throttle);
  EXPECT_EQ(k.brake, c.brake);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PersonRule,
    ::testing::Values(RuleCase{"BuildsSpeed", false, 0, 0, 20, false, true, false},
                      RuleCase{"LiftsAtLiftSpeed", false, 0, 0, 30, true, true, false},
                      RuleCase{"HoldsTheButtonBelowTheBand", true, 10, 10, 35, true, false, false},
                      // 25 degrees now, climbing 100 degrees/s: read 0.3 s ahead it is at 55.
                      RuleCase{"BrakesANoseClimbingFast", true, 15, 25, 35, false, false, true},
                      // 35 degrees now but falling 100 degrees/s: read ahead it is at 5.
                      RuleCase{"CatchesANoseFallingFast", true, 45, 35, 35, true, false, false},
                      RuleCase{"LetsGoAboveTheBand", true, 33, 33, 30, false, false, false},
                      // Too fast: with the key up the brake holds the speed down.
                      RuleCase{"BrakesForSpeedWithTheKeyUp", true, 33, 33, 50, false, false, true},
                      RuleCase{"KeepsTheKeyWhenFastButLow", true, 10, 10, 50, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

class PersonRide : public BikeRig {};

TEST_F(PersonRide, SeesTheBikeLateAndWritesOnlyWhatKeysGive) {
  auto* bike = SpawnPrefab("bikes/test_bike.json");
  ASSERT_NE(bike, nullptr);
  PersonRider rider;
  float reachedLift = -1.0f, pressed = -1.0f;
  for (float t = 0.0f; t < 8.0f && pressed < 0.0f; t += kStep) {
    rider.Drive(*bike, *input, kStep);
    EXPECT_TRUE(input->throttle == -1.0f || input->throttle == 0.0f || input->throttle == 1.0f) << input->throttle;
    if (input->wheelie) pressed = t;
    Step();
    if (reachedLift < 0.0f && bike->bikeSpeed >= rider.liftKmh) reachedLift = t;
  }
  ASSERT_GE(reachedLift, 0.0f);
  ASSERT_GE(pressed, 0.0f);
  EXPECT_NEAR(pressed - reachedLift, rider.reaction, 1.5f * kStep);
}

}  // namespace
}  // namespace zeltest
