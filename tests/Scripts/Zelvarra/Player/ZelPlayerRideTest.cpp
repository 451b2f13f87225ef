// The rider on a bike ridden by the balancing autopilot on the flat test map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "RiderStand.h"
#include "Scripts/DesafioTwin/DesafioTwin.h"
#include "Scripts/Zelvarra/Bike/BikeAutopilot.h"
#include "platform/physics/PhysicsWorld.h"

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
        printf("t %.2f speed %.1f pitch %.1f aim %.1f throttle %.2f state %d crashed %d lhand y %.3f\n", engine.time.time,
               bike->bikeSpeed, bike->wheelieAngle, pilot.AimedPitch(), input->throttle, static_cast<int>(rider->state),
               bike->crashed, rider->lhandtarget->Position().y);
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



// The test bike's lighter balance torque puts its nose's balance point well above 60 degrees, so
// the autopilot holds it just above 60 on the throttle, and then just below.
TEST_F(RiderRide, SteepSeatedWheelieEntersTrickBAndSinksBackToTheWheelie) {
  ASSERT_TRUE(RideUntil(20, [&] { return rider->state == AnimState::wheelie; }));
  RideUntil(2, [] { return false; });
  pilot.holdPitch = 60.5f;
  ASSERT_TRUE(RideUntil(10, [&] { return bike->wheelieAngle > 60.0f || bike->crashed; }));
  ASSERT_FALSE(bike->crashed) << "pitch " << bike->wheelieAngle;
  ASSERT_EQ(rider->state, AnimState::wheelie);
  // The trick button is pressed while the nose is above 60; a press at 60 or below would be
  // consumed without effect, so it is repeated until the rider takes it.
  float pressedAt = 0;
  ASSERT_TRUE(RideUntil(3, [&] {
    if (rider->state == AnimState::TrickB) return true;
    if (bike->wheelieAngle > 60.0f && !input->doTrick && rider->canChangeState) {
      input->doTrick = true;
      pressedAt = bike->wheelieAngle;
    }
    return bike->crashed;
  }));
  ASSERT_EQ(rider->state, AnimState::TrickB) << "pitch " << bike->wheelieAngle;
  EXPECT_GT(pressedAt, 60.0f);
  // Back under the balance point at once, where the nose can be held; the trick lasts down to 55.
  pilot.holdPitch = 58.0f;
  float low = 90, high = 0;
  RideUntil(3, [&] {
    low = std::min(low, bike->wheelieAngle);
    high = std::max(high, bike->wheelieAngle);
    return rider->state != AnimState::TrickB || bike->crashed;
  });
  ASSERT_FALSE(bike->crashed) << "pitch " << bike->wheelieAngle;
  EXPECT_EQ(rider->state, AnimState::TrickB) << "pitch " << low << ".." << high;
  EXPECT_GT(low, 55.0f);
  EXPECT_LT(high, bike->scrapeAngle);
  EXPECT_FALSE(rider->raspou);
  EXPECT_GT(bike->bikeSpeed, 20.0f);
  // Lowering the held pitch coasts the nose down; below 55 the rider leaves the trick for the
  // seated wheelie, which goes on.
  pilot.holdPitch = 30.0f;
  ASSERT_TRUE(RideUntil(5, [&] { return rider->state != AnimState::TrickB || bike->crashed; }));
  EXPECT_FALSE(bike->crashed);
  EXPECT_EQ(rider->state, AnimState::wheelie);
  EXPECT_LT(bike->wheelieAngle, 55.0f);
  RideUntil(3, [] { return false; });
  EXPECT_FALSE(bike->crashed);
  EXPECT_TRUE(bike->onWheelie);
  EXPECT_EQ(rider->state, AnimState::wheelie) << "pitch " << bike->wheelieAngle;
}

// Past the scrape angle the tail drags; throttle holds the nose up there, the brake takes an
// overshoot back, and once the tail has scraped the rider leaves trick B as soon as the nose is
// back under that angle.
TEST_F(RiderRide, TrickBHeldPastTheScrapeAngleEndsOnceTheNoseSinksBelowIt) {
  auto* twin = engine.CreateNode("Twin")->AddComponent<Zelvarra::DesafioTwin>();
  // In trick B at 60 degrees or more, once the bar has turned and the pose has blended in, the
  // pose puts the left grip into the ground and the dragged hand rests on it. The rider's own ray
  // (down from the grip) is cast again, so the hand is checked against the ground it found.
  auto* world = engine.FindSystem<zel::PhysicsWorld>();
  ASSERT_NE(world, nullptr);
  float trickSince = -1, worstHand = 0, highestGrip = -1;
  int handFrames = 0;
  auto watchHand = [&] {
    if (rider->state != AnimState::TrickB) return;
    if (trickSince < 0) trickSince = engine.time.time;
    if (engine.time.time - trickSince < 0.5f || bike->wheelieAngle < 60.0f) return;
    const zel::Vec3 grip = rider->handgripL->Position();
    highestGrip = std::max(highestGrip, grip.y);
    zel::RaycastHit hit;
    if (!world->Raycast(grip + zel::kUp, -zel::kUp, hit, 2.0f, rider->levelmask)) return;
    ++handFrames;
    worstHand = std::max(worstHand, std::fabs(rider->lhandtarget->Position().y - (hit.point.y + rider->handOffsetY)));
  };
  ASSERT_TRUE(RideUntil(20, [&] { return rider->state == AnimState::wheelie; }));
  RideUntil(2, [] { return false; });
  pilot.holdPitch = 62.0f;
  ASSERT_TRUE(RideUntil(10, [&] { return bike->wheelieAngle > 60.5f || bike->crashed; }));
  ASSERT_FALSE(bike->crashed) << "pitch " << bike->wheelieAngle;
  ASSERT_TRUE(RideUntil(3, [&] {
    if (rider->state == AnimState::TrickB) return true;
    if (bike->wheelieAngle > 60.0f && !input->doTrick && rider->canChangeState) input->doTrick = true;
    return bike->crashed;
  }));
  ASSERT_EQ(rider->state, AnimState::TrickB) << "pitch " << bike->wheelieAngle;
  EXPECT_FALSE(rider->raspou);
  // Up past the scrape angle and held there on the brake.
  pilot.holdPitch = bike->scrapeAngle + 2.0f;
  ASSERT_TRUE(RideUntil(6, [&] {
    watchHand();
    return rider->raspou || bike->crashed || rider->state != AnimState::TrickB;
  }));
  ASSERT_FALSE(bike->crashed) << "pitch " << bike->wheelieAngle;
  ASSERT_EQ(rider->state, AnimState::TrickB);
  EXPECT_TRUE(rider->raspou);
  EXPECT_GT(bike->wheelieAngle, bike->scrapeAngle);
  float high = 0;
  RideUntil(1, [&] {
    watchHand();
    high = std::max(high, bike->wheelieAngle);
    return bike->crashed || rider->state != AnimState::TrickB;
  });
  ASSERT_FALSE(bike->crashed) << "pitch " << bike->wheelieAngle;
  EXPECT_EQ(rider->state, AnimState::TrickB) << "pitch " << bike->wheelieAngle;
  EXPECT_LT(high, bike->scrapeAngle + 6.0f) << "the brake lets the nose climb on";
  EXPECT_GT(handFrames, 10);
  EXPECT_LT(highestGrip, rider->handOffsetY) << "the pose's left hand does not reach the ground";
  EXPECT_LT(worstHand, 1e-3f) << "the left hand leaves the ground";
  EXPECT_TRUE(twin->trickB);
  // Brought back under the scrape angle but above 55: only the scrape ends the trick here.
  pilot.holdPitch = 61.0f;
  float low = 90;
  ASSERT_TRUE(RideUntil(5, [&] {
    low = std::min(low, bike->wheelieAngle);
    return rider->state != AnimState::TrickB || bike->crashed;
  }));
  ASSERT_FALSE(bike->crashed) << "pitch " << bike->wheelieAngle;
  EXPECT_EQ(rider->state, AnimState::wheelie);
  EXPECT_LT(bike->wheelieAngle, bike->scrapeAngle);
  EXPECT_GT(low, 55.0f);
  EXPECT_EQ(rider->animOverrideSteering, 0.0f);
  // And down to the low wheelie, which goes on.
  pilot.holdPitch = 30.0f;
  RideUntil(5, [&] { return bike->crashed; });
  EXPECT_FALSE(bike->crashed) << "pitch " << bike->wheelieAngle;
  EXPECT_TRUE(bike->onWheelie);
  EXPECT_EQ(rider->state, AnimState::wheelie) << "pitch " << bike->wheelieAngle;
  EXPECT_LT(bike->wheelieAngle, 45.0f);
}

}  // namespace
