// Rides on real physics on the flat test map, for every bike of the bike list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "Scripts/Zelvarra/Bike/BikeAutopilot.h"
#include "Scripts/Zelvarra/Bike/ZelFX.h"
#include "platform/physics/RigidBody.h"
#include "tests/Scripts/Zelvarra/Bike/BikeRig.h"

using Zelvarra::ZelController;

namespace zeltest {
namespace {

class GarageRide : public BikeRig, public ::testing::WithParamInterface<size_t> {
 protected:
  void SetUp() override {
    BikeRig::SetUp();
    if (HasFatalFailure()) return;
    bike = Spawn(GetParam());
    ASSERT_NE(bike, nullptr);
    Step();  // the bike starts and settles on its wheels
  }
  /// Cruise with the autopilot until the speed is reached (and held a moment).
  void CruiseTo(float kmh, float timeout = 30.0f) {
    auto pilot = Zelvarra::BikeAutopilot::Cruise(kmh);
    ASSERT_TRUE(RideUntil(timeout, [&] {
      pilot.Drive(*bike, *input, kStep);
      return bike->bikeSpeed >= kmh;
    })) << "never reached " << kmh << " km/h, at " << bike->bikeSpeed;
  }
  float Yaw() const { return zel::SignedAngle(zel::kForward, zel::Heading(bike->t->Right()), zel::kUp); }
  /// Roll of the frame in degrees, positive to the left.
  float Roll() const {
    zel::Vec3 u = zel::Normalise(zel::Project(zel::kUp, bike->tchassis->Right()));
    return zel::SignedAngle(zel::kUp, u, zel::Heading(bike->tchassis->Right()));
  }
  ZelController* bike = nullptr;
};

TEST_P(GarageRide, FullThrottleShiftsThroughEveryGearAndNearsTopSpeed) {
  Hold(1);
  std::set<int> engaged;
  bool fast = RideUntil(90.0f, [&] {
    EXPECT_FALSE(bike->crashed);
    if (bike->currentGear > 0) engaged.insert(bike->currentGear);
    return bike->bikeSpeed > 0.8f * bike->maxspeed && bike->currentGear == bike->gearcount;
  });
  EXPECT_TRUE(fast) << "top " << bike->bikeSpeed << " km/h of " << bike->maxspeed;
  for (int g = 1; g <= bike->gearcount; ++g) EXPECT_TRUE(engaged.count(g)) << "gear " << g << " never engaged";
  EXPECT_GT(bike->rpmN, 0.5f);
}

TEST_P(GarageRide, FullBrakeFrom60StopsAtAboutBrakePower) {
  CruiseTo(60);
  Hold(-1);
  Ride(0.25f);  // the throttle ramps from drive to full brake
  const float v0 = glm::length(bike->rb->velocity());
  float elapsed = 0, v1 = v0;
  while (elapsed < 10 && v1 > 3.0f) {
    Step();
    elapsed += kStep;
    v1 = glm::length(bike->rb->velocity());
  }
  ASSERT_LT(elapsed, 10.0f) << "never stopped";
  const float decel = (v0 - v1) / elapsed;
  // The velocity change acts on the frame alone; the wheels ride along through the joints.
  EXPECT_NEAR(decel, bike->brakePower, 0.2f * bike->brakePower) << "from " << v0 << " m/s";
  EXPECT_FALSE(bike->crashed);
}

TEST_P(GarageRide, BrakeBelowReverseSpeedDrivesBackwards) {
  Ride(0.5f);  // at rest
  const zel::Vec3 p0 = bike->t->Position();
  Hold(-1);
  Ride(3.0f);
  EXPECT_LT(bike->speedKmh, -1.0f);
  EXPECT_TRUE(bike->isReversing);
  EXPECT_LT(glm::dot(bike->t->Position() - p0, zel::kForward), -0.5f);
  EXPECT_FALSE(bike->crashed);
}

TEST_P(GarageRide, SteeringRightTurnsRightAndLeansRight) {
  CruiseTo(35);
  Hold(0, 0);
  Ride(0.5f);
  const float yaw0 = Yaw();
  Hold(1, 0.6f);
  float minRoll = 0;
  Ride(2.0f);
  for (int i = 0; i < 25; ++i) {
    Step();
    minRoll = std::min(minRoll, Roll());
  }
  EXPECT_GT(zel::DeltaAngle(yaw0, Yaw()), 10.0f) << "heading did not turn right";
  EXPECT_LT(bike->leanAngle, -5.0f);
  EXPECT_LT(Roll(), -5.0f) << "frame does not lean right";
  EXPECT_NEAR(Roll(), bike->leanAngle, 2.0f);
  EXPECT_FALSE(bike->crashed);
}

TEST_P(GarageRide, WheelieAutopilotHoldsAWheelieFor20Seconds) {
  auto pilot = Zelvarra::BikeAutopilot::Wheelie();
  float held = 0, best = 0;
  for (int i = 0; i < static_cast<int>(45.0f / kStep) && best < 22.0f; ++i) {
    pilot.Drive(*bike, *input, kStep);
    Step();
    ASSERT_FALSE(bike->crashed) << "crashed at pitch " << bike->wheelieAngle << " after " << held << " s";
    if (bike->onWheelie && bike->wheelieAngle > 10.0f) {
      held += kStep;
      best = std::max(best, held);
    } else {
      held = 0;
    }
  }
  EXPECT_GE(best, 20.0f);
}

// At a person's pace (the ride tool's default for the wheelie autopilot) a long wheelie keeps
// its speed near the pace instead of running toward the top speed, and stays a wheelie: the
// nose dips as the brake lets the speed off, and climbs again.
TEST_P(GarageRide, WheelieAutopilotAtAPaceKeepsItsSpeedNearThePace) {
  auto pilot = Zelvarra::BikeAutopilot::Wheelie();
  pilot.maxKmh = 32.0f;
  float top = 0, sum = 0;
  int frames = 0, onOne = 0;
  for (int i = 0; i < static_cast<int>(40.0f / kStep); ++i) {
    pilot.Drive(*bike, *input, kStep);
    Step();
    ASSERT_FALSE(bike->crashed) << "crashed at pitch " << bike->wheelieAngle << " and " << bike->bikeSpeed << " km/h";
    if (static_cast<float>(i) * kStep < 8.0f) continue;  // the lift and the first pull back to the pace
    ++frames;
    top = std::max(top, bike->bikeSpeed);
    sum += bike->bikeSpeed;
    onOne += bike->onWheelie ? 1 : 0;
  }
  EXPECT_LT(top, 0.6f * bike->maxspeed + 1.0f) << "ran toward the top speed";
  EXPECT_LT(top, 56.0f);
  EXPECT_NEAR(sum / static_cast<float>(frames), 30.0f, 8.0f) << "mean speed";
  EXPECT_GT(static_cast<float>(onOne) / static_cast<float>(frames), 0.9f) << "share of the time on the back wheel";
}

// Long rides on the flat map are trustworthy: held straight at a steady 100 km/h (or near the
// top speed of a slower bike) for 5 km, the nose keeps its cruising pitch the whole way.
TEST_P(GarageRide, AFiveKilometreStraightStaysLevel) {
  const float kmh = std::min(100.0f, 0.8f * bike->maxspeed);
  auto pilot = Zelvarra::BikeAutopilot::Cruise(kmh);
  const float z0 = bike->t->Position().z;
  float cruisePitch = 0, worst = 0;
  bool cruising = false;
  for (int i = 0; i < static_cast<int>(600.0f / kStep) && bike->t->Position().z - z0 < 5000.0f; ++i) {
    pilot.Drive(*bike, *input, kStep);
    Step();
    ASSERT_FALSE(bike->crashed) << "crashed " << bike->t->Position().z - z0 << " m out, pitch " << bike->wheelieAngle;
    if (!cruising && bike->bikeSpeed >= kmh - 1.0f) {
      cruising = true;
      cruisePitch = bike->wheelieAngle;
    }
    if (cruising) worst = std::max(worst, std::abs(bike->wheelieAngle - cruisePitch));
  }
  EXPECT_GE(bike->t->Position().z - z0, 5000.0f);
  EXPECT_LT(worst, 1.5f) << "degrees of pitch away from the cruising " << cruisePitch;
  EXPECT_LT(std::abs(bike->t->Position().x), 50.0f) << "held straight";
}

TEST_P(GarageRide, PullingTheNosePastFallAngleCrashes) {
  CruiseTo(30);
  Hold(1, 0, true);
  float top = 0;
  bool crashed = RideUntil(15.0f, [&] {
    top = std::max(top, bike->wheelieAngle);
    return bike->crashed;
  });
  EXPECT_TRUE(crashed) << "highest pitch " << top;
  EXPECT_GE(top, bike->fallAngle);
}

TEST_P(GarageRide, ResetAfterACrashStandsOnTheNearestRespawnUprightAndRides) {
  CruiseTo(30);
  Hold(1, 0, true);
  ASSERT_TRUE(RideUntil(15.0f, [&] { return bike->crashed; }));
  Hold(0);
  Ride(2.0f);
  const zel::Vec3 lying = bike->t->Position();
  const Zelvarra::RespawnInfo want = gameData->GetClosestRespawn(lying);
  bike->ResetBike(false);
  ASSERT_TRUE(RideUntil(1.0f, [&] { return !bike->crashed; }));
  EXPECT_LT(glm::distance(bike->t->Position(), want.point), 0.05f);
  EXPECT_GT(glm::dot(bike->t->Up(), zel::kUp), 0.99f);
  EXPECT_TRUE(bike->normalCol[0]->enabled());
  EXPECT_FALSE(bike->ragbikecol->ActiveSelf());
  EXPECT_FALSE(bike->bikeFX->IsScraping());
  Ride(1.0f);
  EXPECT_GT(glm::dot(bike->t->Up(), zel::kUp), 0.95f) << "fell over after the reset";
  Hold(1);
  Ride(4.0f);
  EXPECT_GT(bike->bikeSpeed, 20.0f);
  EXPECT_FALSE(bike->crashed);
}

INSTANTIATE_TEST_SUITE_P(GarageBikes, GarageRide, ::testing::ValuesIn(GarageBikeIndices()), BikeName);

}  // namespace
}  // namespace zeltest
