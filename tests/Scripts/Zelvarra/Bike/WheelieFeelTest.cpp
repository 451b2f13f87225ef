// The wheelie as a person rides it: keys on or off, seen 0.2 s late. Held, the button lifts the
// nose at a pace a rider can follow; let go, the nose comes back at a like pace; the brake saves
// a wheelie going over; and the person-like rider holds a long wheelie on every bike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>

#include "Scripts/Zelvarra/Bike/BikeAutopilot.h"
#include "Scripts/Zelvarra/Bike/PersonRider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RaycastHit.h"
#include "tests/Scripts/Zelvarra/Bike/BikeRig.h"

namespace zeltest {
namespace {

/// Fastest the nose may move (degrees per second) with a key held or let go: a rider who sees it
/// 0.2 s late is then at most about 12 degrees behind it.
constexpr float kPitchRateLimit = 60.0f;

/// Pitch rate over the last 0.1 s, so one step's contact jitter does not count as the nose moving.
class PitchRate {
 public:
  float Add(float pitch) {
    seen_.push_back(pitch);
    if (seen_.size() > 6) seen_.pop_front();
    return seen_.size() < 6 ? 0.0f : (seen_.back() - seen_.front()) / (5 * BikeRig::kStep);
  }

 private:
  std::deque<float> seen_;
};

class WheelieFeel : public BikeRig, public ::testing::WithParamInterface<size_t> {
 protected:
  void SetUp() override {
    BikeRig::SetUp();
    if (HasFatalFailure()) return;
    bike = Spawn(GetParam());
    ASSERT_NE(bike, nullptr);
    Step();
    auto pilot = Zelvarra::BikeAutopilot::Cruise(30);
    ASSERT_TRUE(RideUntil(20.0f, [&] {
      pilot.Drive(*bike, *input, kStep);
      return bike->bikeSpeed >= 30.0f;
    }));
  }
  /// Holds the wheelie button until the nose is at `pitch`; false on a crash or time out.
  bool LiftTo(float pitch) {
    Hold(1, 0, true);
    return RideUntil(10.0f, [&] { return bike->crashed || bike->wheelieAngle >= pitch; }) && !bike->crashed;
  }
  Zelvarra::ZelController* bike = nullptr;
};

TEST_P(WheelieFeel, HeldButtonClimbsNoFasterThanARiderFollowsAndLoops) {
  Hold(1, 0, true);
  PitchRate rate;
  float fastest = 0, top = 0;
  RideUntil(15.0f, [&] {
    const float r = rate.Add(bike->wheelieAngle);
    if (bike->wheelieAngle > 5.0f && bike->wheelieAngle < bike->fallAngle) fastest = std::max(fastest, r);
    top = std::max(top, bike->wheelieAngle);
    return bike->crashed;
  });
  EXPECT_LT(fastest, kPitchRateLimit) << "degrees per second";
  // A steep wheelie (the twin challenge's tricks, the scrape) stays within reach of the button.
  EXPECT_TRUE(bike->crashed) << "highest pitch " << top;
}

TEST_P(WheelieFeel, LettingGoBringsTheNoseBackAtALikePace) {
  ASSERT_TRUE(LiftTo(30.0f));
  Hold(0);
  PitchRate rate;
  float fastest = 0;
  const bool down = RideUntil(5.0f, [&] {
    fastest = std::max(fastest, -rate.Add(bike->wheelieAngle));
    return bike->crashed || bike->wheelieAngle < 3.0f;
  });
  EXPECT_TRUE(down) << "still at " << bike->wheelieAngle;
  EXPECT_FALSE(bike->crashed);
  EXPECT_LT(fastest, kPitchRateLimit) << "degrees per second falling";
  EXPECT_GT(fastest, 5.0f) << "the nose hangs: a rider cannot tell it is coming back";
}

TEST_P(WheelieFeel, TheBrakeSavesAWheelieGoingOver) {
  // Past the balance point the nose climbs on its own; the brake is pressed there, with the
  // quarter second the throttle takes to swing from drive to brake still to come.
  constexpr float kHigh = 60.0f;
  ASSERT_TRUE(LiftTo(kHigh));
  Hold(-1);
  float top = 0;
  const bool saved = RideUntil(3.0f, [&] {
    top = std::max(top, bike->wheelieAngle);
    return bike->crashed || bike->wheelieAngle < 40.0f;
  });
  EXPECT_TRUE(saved) << "still at " << bike->wheelieAngle;
  EXPECT_FALSE(bike->crashed) << "from " << kHigh << " degrees up to " << top << ", " << bike->bikeSpeed << " km/h left";
}

INSTANTIATE_TEST_SUITE_P(GarageBikes, WheelieFeel, ::testing::ValuesIn(GarageBikeIndices()), BikeName);

/// The person-like rider on one bike until it has held `seconds` on the back wheel. Returns the
/// longest hold; fails on a crash.
float RideAPersonsWheelie(BikeRig& rig, Zelvarra::ZelController& bike, Zelvarra::InputData& input, float seconds) {
  Zelvarra::PersonRider rider;
  float held = 0, best = 0;
  for (float t = 0; t < seconds + 15.0f && best < seconds; t += BikeRig::kStep) {
    rider.Drive(bike, input, BikeRig::kStep);
    rig.Frame();
    if (bike.crashed) {
      ADD_FAILURE() << "crashed at pitch " << bike.wheelieAngle << " after " << held << " s on one wheel, "
                    << bike.bikeSpeed << " km/h";
      break;
    }
    held = bike.onWheelie && bike.wheelieAngle > 5.0f ? held + BikeRig::kStep : 0.0f;
    best = std::max(best, held);
  }
  return best;
}

class PersonWheelieFlat : public WheelieFeel {
 protected:
  void SetUp() override {
    BikeRig::SetUp();
    if (HasFatalFailure()) return;
    bike = Spawn(GetParam());
    ASSERT_NE(bike, nullptr);
  }
};

TEST_P(PersonWheelieFlat, HoldsAWheelieForAMinute) {
  EXPECT_GE(RideAPersonsWheelie(*this, *bike, *input, 60.0f), 60.0f);
}

INSTANTIATE_TEST_SUITE_P(GarageBikes, PersonWheelieFlat, ::testing::ValuesIn(GarageBikeIndices()), BikeName);

// The neighbourhood's start street, ridden north from its south end: about 380 m of street with
// crossings, kerbs and the gentle rise of real ground before the hills.
class PersonWheelieStreet : public PersonWheelieFlat {
 protected:
  std::string MapName() const override { return "MAP0"; }
  void SetUp() override {
    BikeRig::SetUp();
    if (HasFatalFailure()) return;
    zel::RaycastHit hit;
    ASSERT_TRUE(engine.GetSystem<zel::PhysicsWorld>().Raycast({2, 50, -185}, {0, -1, 0}, hit));
    bike = Spawn(GetParam(), hit.point + zel::Vec3(0, 0.05f, 0));
    ASSERT_NE(bike, nullptr);
  }
};

TEST_P(PersonWheelieStreet, HoldsAWheelieForHalfAMinute) {
  EXPECT_GE(RideAPersonsWheelie(*this, *bike, *input, 30.0f), 30.0f);
}

INSTANTIATE_TEST_SUITE_P(GarageBikes, PersonWheelieStreet, ::testing::ValuesIn(GarageBikeIndices()), BikeName);

}  // namespace
}  // namespace zeltest
