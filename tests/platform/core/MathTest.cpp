#include <gtest/gtest.h>

#include "platform/core/Math.h"

using namespace zel;

namespace {

TEST(Math, RotationSignsFollowTheConvention) {
  // Positive pitch lowers the nose, positive yaw turns right, positive roll lifts the right side.
  Vec3 nose = AngleAxis(30, kRight) * kForward;
  EXPECT_LT(nose.y, 0.0f);
  Vec3 turned = AngleAxis(30, kUp) * kForward;
  EXPECT_GT(turned.x, 0.0f);
  Vec3 rightSide = AngleAxis(30, kForward) * kRight;
  EXPECT_GT(rightSide.y, 0.0f);
  EXPECT_EQ(glm::cross(kRight, kUp), kForward);
}

TEST(Math, SignedAngle) {
  struct Case { Vec3 a, b, axis; float expected; } cases[] = {
      {kForward, kRight, kUp, 90.0f},      // turning right about up is positive
      {kRight, kForward, kUp, -90.0f},     // and back is negative
      {kForward, kForward, kUp, 0.0f},
      {kForward, -kForward, kUp, 180.0f},
      {Vec3(0), kForward, kUp, 0.0f},      // degenerate vectors give 0
      {kForward, Vec3(1, 0, 1), kUp, 45.0f},
  };
  for (auto& c : cases) EXPECT_NEAR(SignedAngle(c.a, c.b, c.axis), c.expected, 1e-3f);
}

TEST(Math, ProjectNormaliseMoveTowards) {
  EXPECT_EQ(Project(Vec3(1, 2, 3), kUp), Vec3(1, 0, 3));
  EXPECT_EQ(Project(Vec3(1, 2, 3), Vec3(0)), Vec3(1, 2, 3));  // n.n below the smallest float
  EXPECT_EQ(Normalise(Vec3(0.000001f, 0, 0)), Vec3(0));
  EXPECT_FLOAT_EQ(glm::length(Normalise(Vec3(3, 4, 0))), 1.0f);
  EXPECT_FLOAT_EQ(MoveTowards(0.0f, 1.0f, 0.25f), 0.25f);
  EXPECT_FLOAT_EQ(MoveTowards(0.9f, 1.0f, 0.25f), 1.0f);
  EXPECT_FLOAT_EQ(MoveTowards(0.0f, -1.0f, 0.25f), -0.25f);
  EXPECT_FLOAT_EQ(Lerp(0.0f, 10.0f, 2.0f), 10.0f);
  EXPECT_FLOAT_EQ(InverseLerp(10.0f, 20.0f, 5.0f), 0.0f);
  EXPECT_FLOAT_EQ(DeltaAngle(350.0f, 10.0f), 20.0f);
  EXPECT_FLOAT_EQ(DeltaAngle(10.0f, 350.0f), -20.0f);
}

TEST(Math, HeadingIsHorizontalForward) {
  Quat q = Euler(-40, 90, 0);  // nose up, facing +x
  Vec3 h = Heading(q * kRight);
  EXPECT_NEAR(h.x, 1.0f, 1e-4f);
  EXPECT_NEAR(h.y, 0.0f, 1e-6f);
}

TEST(Math, SmoothDampNeverOvershoots) {
  // Fast toward the target, the formula lands at 1.10: the rule stops it at 1 with v = 0.
  float v = 10;
  float r = SmoothDamp(0.9f, 1.0f, v, 0.1f, 0.1f);
  EXPECT_FLOAT_EQ(r, 1.0f);
  EXPECT_FLOAT_EQ(v, 0.0f);
  // Moving down the same holds.
  v = -10;
  r = SmoothDamp(0.1f, 0.0f, v, 0.1f, 0.1f);
  EXPECT_FLOAT_EQ(r, 0.0f);
  EXPECT_FLOAT_EQ(v, 0.0f);
  // A small step moves part of the way and keeps a velocity toward the target.
  v = 0;
  r = SmoothDamp(0.0f, 1.0f, v, 0.5f, 1.0f / 60.0f);
  EXPECT_GT(r, 0.0f);
  EXPECT_LT(r, 0.1f);
  EXPECT_GT(v, 0.0f);
  // The maximum speed limits the distance taken into account.
  float v2 = 0;
  float limited = SmoothDamp(0.0f, 100.0f, v2, 1.0f, 0.1f, 1.0f);
  EXPECT_LT(limited, 0.1f);
}

TEST(Math, SmoothDampAngleTakesTheShortWay) {
  float v = 0;
  float r = SmoothDampAngle(350.0f, 10.0f, v, 0.2f, 1.0f / 60.0f);
  EXPECT_GT(r, 350.0f);  // toward 370, not down toward 10
}

TEST(Math, EulerRoundTrip) {
  Vec3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 45, 5}, {80, 10, 0}};
  for (auto& e : cases) {
    Quat q = Euler(e);
    Quat back = Euler(EulerAngles(q));
    EXPECT_LT(QuatAngle(q, back), 0.01f) << e.x << " " << e.y << " " << e.z;
  }
}

TEST(Math, LookRotationAxes) {
  Quat q = LookRotation(Vec3(1, 0, 0));
  Vec3 f = q * kForward, u = q * kUp;
  EXPECT_NEAR(f.x, 1.0f, 1e-5f);
  EXPECT_NEAR(u.y, 1.0f, 1e-5f);
}

}  // namespace
