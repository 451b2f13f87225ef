// The bike's formulas without a world: gear table, gears, engine speed, grip, drive, lean,
// wheelie factors and the throttle ramp.
#include <gtest/gtest.h>

#include <cmath>

#include "Scripts/Zelvarra/Bike/ZelController.h"

using Zelvarra::ZelController;

namespace {

TEST(GearTable, WholeKmhUpperSpeeds) {
  struct Case {
    int count;
    float top;
    std::vector<float> want;
  } cases[] = {
      {5, 120, {24, 48, 72, 96, 120}},
      {1, 99.7f, {99}},                       // a single gear: floor(maxspeed)
      {3, 100, {33, 66, 100}},                // floor of thirds; the last one lands on the top
      {6, 130, {21, 43, 65, 86, 108, 130}},   // single precision, in the written order
  };
  for (const auto& c : cases) EXPECT_EQ(ZelController::BuildGearTable(c.count, c.top), c.want) << c.count;
}

TEST(VisualGear, ChangesTwoKmhBeforeTheGearTop) {
  const std::vector<float> g{24, 48, 72, 96, 120};
  struct Case {
    float speed;
    int want;
  } cases[] = {
      {0, 0}, {22, 0},  // 22 is not above 24 - 2
      {23, 1},          // already 1 while the gear is still the first
      {30, 1}, {47, 2}, {94.5f, 4}, {119, 4}, {200, 4},  // capped at n - 1
      {-10, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ZelController::VisualGearFor(g, c.speed), c.want) << c.speed;
}

TEST(BaseRpm, RatioToTheDisplayedGearTop) {
  struct Case {
    float speed, g, want;
  } cases[] = {
      {30, 48, 0.625f},  // 30 km/h in display gear 1
      {0, 24, 0.1f},     // at rest the floor 0.1
      {-5, 24, 0.1f},    // rolling backwards
      {10, 0, 0.1f},     // an empty gear top
      {60, 48, 1.0f},    // capped at 1
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(ZelController::BaseRpmFor(c.speed, c.g), c.want) << c.speed;
}

TEST(Gears, GearForSpeedFractionAndGearRatio) {
  EXPECT_EQ(ZelController::GearFor(0.0f, 5), 1);
  EXPECT_EQ(ZelController::GearFor(24.0f / 120.0f, 5), 2);
  EXPECT_EQ(ZelController::GearFor(0.99f, 5), 5);
  EXPECT_EQ(ZelController::GearFor(1.0f, 5), 5);  // capped at the last gear
  EXPECT_EQ(ZelController::GearFor(1.0f, 1), 1);

  struct Case {
    float v;
    int gear;
    float want;
  } cases[] = {
      {0, 1, 0.0f}, {3, 1, 0.6f},
      {6.67f, 2, 0.334f},  // right after the shift to the second gear at 24 km/h
      {10, 2, 1.0f}, {14, 3, 0.8f}, {15, 3, 1.0f},
      {0.5f, 4, 0.0f}, {30, 4, 1.0f}, {40, 5, 1.0f},
  };
  for (const auto& c : cases) EXPECT_NEAR(ZelController::GearRatioFor(c.v, 5, c.gear), c.want, 1e-3f) << c.v << " " << c.gear;
}

TEST(DriveFactor, FallsTo0_6AndStopsAtTopSpeed) {
  EXPECT_FLOAT_EQ(ZelController::DriveFactor(0, 120), 1.0f);
  EXPECT_FLOAT_EQ(ZelController::DriveFactor(60, 120), 0.8f);
  EXPECT_NEAR(ZelController::DriveFactor(119.99f, 120), 0.6f, 1e-4f);
  EXPECT_EQ(ZelController::DriveFactor(120, 120), 0.0f);
  EXPECT_EQ(ZelController::DriveFactor(130, 120), 0.0f);
  EXPECT_FLOAT_EQ(ZelController::DriveFactor(-20, 120), 1.0f);  // backwards: frac clamps to 0
  EXPECT_EQ(ZelController::DriveFactor(0, 0), 0.0f);             // no top speed, no drive
}

TEST(Grip, ScaledBySpeed) {
  const zel::Vec2 g{2.0f, 4.0f};
  struct Case {
    float speed;
    zel::Vec2 want;
  } cases[] = {
      {0, {2.5f, 5.0f}}, {10, {2.5f, 5.0f}}, {25, {2.25f, 4.5f}}, {40, {2.0f, 4.0f}}, {90, {2.0f, 4.0f}},
      {-30, {2.5f, 5.0f}},
  };
  for (const auto& c : cases) {
    zel::Vec2 got = ZelController::GripForSpeed(g, c.speed);
    EXPECT_FLOAT_EQ(got.x, c.want.x) << c.speed;
    EXPECT_FLOAT_EQ(got.y, c.want.y) << c.speed;
  }
}

TEST(Lean, TargetBySpeedAndWheelie) {
  struct Case {
    float curve, speed, mod45, want;
  } cases[] = {
      {30, 60, 0, -30},     // a right turn leans right (negative roll about forward)
      {30, 15, 0, -15},     // half of it at 15 km/h
      {30, 0, 0, 0},        // none at rest
      {-20, 30, 0, 20},
      {30, 60, 1, -15},     // a full wheelie halves it
      {30, 60, 0.5f, -22.5f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(ZelController::LeanTargetFor(c.curve, c.speed, c.mod45), c.want);
}

TEST(Wheelie, FactorsByPitch) {
  struct Case {
    float p, m45, m3060, m4590, k90;
  } cases[] = {
      {0, 0, 0, 0, 0},      {5, 0, 0, 0, 0},          {25, 0.5f, 0, 0, 0},
      {45, 1, 0.5f, 0, 0},  {60, 1, 1, 1.0f / 3, 0},  {90, 1, 1, 1, 0},
      {99, 1, 1, 1, 0.9f},  {120, 1, 1, 1, 1},        {-20, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    auto f = ZelController::WheelieFactorsFor(c.p);
    EXPECT_NEAR(f.mod45, c.m45, 1e-5f) << c.p;
    EXPECT_NEAR(f.mod3060, c.m3060, 1e-5f) << c.p;
    EXPECT_NEAR(f.mod4590, c.m4590, 1e-5f) << c.p;
    EXPECT_NEAR(f.k90, c.k90, 1e-5f) << c.p;
  }
}

TEST(Throttle, RampsAtFourPerSecondAndClampsInput) {
  float smt = 0;
  const float dt = 1.0f / 64.0f;  // exact in binary, so 8 frames are 0.125 s
  for (int i = 0; i < 8; ++i) smt = ZelController::RampThrottle(smt, 1.0f, dt);
  EXPECT_FLOAT_EQ(smt, 0.5f);
  for (int i = 0; i < 8; ++i) smt = ZelController::RampThrottle(smt, 5.0f, dt);  // clamped to 1
  EXPECT_FLOAT_EQ(smt, 1.0f);
  int frames = 0;
  while (smt > -1.0f) {
    smt = ZelController::RampThrottle(smt, -3.0f, dt);
    ++frames;
  }
  EXPECT_EQ(frames, 32);  // full throttle to full brake in 0.5 s
  EXPECT_FLOAT_EQ(smt, -1.0f);
}

}  // namespace

namespace zeltest {
namespace {

TEST(WheeliePitchShare, FullWithoutACurveAndNeverBelowZeroWithOne) {
  using Zelvarra::ZelController;
  EXPECT_EQ(ZelController::WheeliePitchShare(zel::Curve{}, 35.0f), 1.0f);
  zel::Curve c({{0, 1, 0, 0}, {40, 0.35f, 0, 0}, {60, -0.5f, 0, 0}});
  c.AutoTangents(true);
  EXPECT_FLOAT_EQ(ZelController::WheeliePitchShare(c, 0.0f), 1.0f);
  EXPECT_FLOAT_EQ(ZelController::WheeliePitchShare(c, 40.0f), 0.35f);
  EXPECT_EQ(ZelController::WheeliePitchShare(c, 70.0f), 0.0f);
}

}  // namespace
}  // namespace zeltest
