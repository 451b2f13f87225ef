// The rider on a bike ridden by the balancing autopilot on the flat test map.
#include <gtest/gtest.h>

#include "RiderStand.h"
#include "Scripts/Zelvarra/Bike/BikeAutopilot.h"

namespace {
using Zelvarra::AnimState;

class RiderRide : public zeltest::RiderStand {
 protected:
  RiderRide() { freezeBike = false; }
  template <class F>
  bool RideUntil(float seconds, F pred) {
    for (int i = 0; i < static_cast<int>(seconds / kStep); ++i) {
      pilot.Drive(*bike, *input, kStep);
      Frame();
      if (getenv("RIDER_DEBUG") && i % 10 == 0)
        printf("t %.2f speed %.1f pitch %.1f state %d crashed %d\n", engine.time.time, bike->bikeSpeed,
               bike->wheelieAngle, static_cast<int>(rider->state), bike->crashed);
      if (pred()) return true;
    }
    return false;
  }
  Zelvarra::BikeAutopilot pilot = Zelvarra::BikeAutopilot::Wheelie();
};

TEST_F(RiderRide, RidingThenWheelieWithTheBalancingAutopilot) {
  ASSERT_TRUE(RideUntil(5, [&] { return rider->state == AnimState::Riding; }));
  ASSERT_TRUE(RideUntil(20, [&] { return rider->state == AnimState::wheelie; }))
      << "pitch " << bike->wheelieAngle << ", speed " << bike->bikeSpeed;
  EXPECT_TRUE(bike->onWheelie);
  // The held wheelie keeps the rider in it, hands on the grips.
  RideUntil(3, [] { return false; });
  EXPECT_FALSE(bike->crashed);
  EXPECT_EQ(rider->state, AnimState::wheelie);
  EXPECT_GT(rider->wheelie, 0.4f) << "the pitch factor follows the bike";
  EXPECT_LT(glm::distance(rider->lhandtarget->Position(), rider->handgripL->Position()), 1e-3f);
}

}  // namespace
