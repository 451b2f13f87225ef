#include <cmath>

#include "PhysicsFixture.h"

using namespace zel;
using namespace zeltest;

namespace {

class BodyTest : public PhysicsTest {};

TEST_F(BodyTest, FreeFallFollowsSemiImplicitEuler) {
  RigidBody* rb = Body("Ball", {0, 100, 0}, 2.0f);
  const int n = 50;
  Steps(n);
  // v_k = k g dt; y_k = y0 + g dt^2 k(k+1)/2.
  float g = -9.81f, h = dt();
  EXPECT_NEAR(rb->velocity().y, n * g * h, 1e-3f);
  EXPECT_NEAR(rb->node()->Position().y, 100 + g * h * h * n * (n + 1) / 2.0f, 2e-3f);
  EXPECT_EQ(world->stepCount(), n);
}

}  // namespace
