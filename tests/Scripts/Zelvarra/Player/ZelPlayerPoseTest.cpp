// Stored poses, the pose blend, the hip offset and what the rider writes into its rig.
#include <gtest/gtest.h>

#include "Scripts/Helpers/Vector3Ext.h"
#include "RiderStand.h"
#include "platform/core/Log.h"

namespace {
using zeltest::RiderStand;
using Zelvarra::AnimState;
using Zelvarra::ZelPlayer;
using zel::Vec3;

// Absolute tolerance. On a quaternion dot product it accepts about 1.6 degrees of difference,
// since the dot is the cosine of half the angle; two quaternions of opposite sign fail although
// they are the same rotation.
constexpr float kEps = 1e-4f;

TEST(ZelPlayerFormulas, HipRollFactorTable) {
  struct Row {
    float w, s, f;
  } rows[] = {
      {0, 0, 0.9f},     // seated at rest
      {0, 1, 0.6f},     // standing
      {1, 0, 0.8f},     // seated, full wheelie
      {1, 1, 0.5f},     // standing, full wheelie
      {0.5f, 0.5f, 0.7f},
      {2, -1, 0.8f},    // inputs are clamped
  };
  for (const Row& r : rows) EXPECT_NEAR(ZelPlayer::HipRollFactor(r.w, r.s), r.f, kEps) << r.w << ", " << r.s;
}

TEST(ZelPlayerFormulas, ThrottleTwistTable) {
  // The twist falls linearly from 15 to -15 degrees as the throttle goes from 0 to 1, so half
  // throttle is the neutral 0. Values outside that range give the same twist as the nearer end.
  struct Row {
    float acc, deg;
  } rows[] = {{-1, 15}, {0, 15}, {0.5f, 0}, {1, -15}, {3, -15}};
  for (const Row& r : rows) EXPECT_NEAR(ZelPlayer::ThrottleTwist(r.acc), r.deg, kEps) << r.acc;
}

TEST(ZelPlayerFormulas, HipOffsetFlipsYZAndNeverExceedsFifteenCentimetres) {
  // Zero has no direction to scale, so it must come back as exactly zero; a NaN from normalising
  // it would fail this comparison.
  EXPECT_EQ(ZelPlayer::HipOffsetFrom(Vec3(0)), Vec3(0));
  // This vector is about 0.06 long, under the 0.15 limit, so only the signs of y and z change.
  const Vec3 small = ZelPlayer::HipOffsetFrom(Vec3(0.05f, 0.02f, 0.03f));
  EXPECT_NEAR(small.x, 0.05f, kEps);
  EXPECT_NEAR(small.y, -0.02f, kEps);
  EXPECT_NEAR(small.z, -0.03f, kEps);
  // The limit is on the length, not on each axis: (0.2, 0.2, 0.2) is about 0.35 long and must come
  // out at 0.15.
  for (Vec3 big : {Vec3(3, 0, 0), Vec3(0.2f, 0.2f, 0.2f), Vec3(0, -40, 9)})
    EXPECT_NEAR(glm::length(ZelPlayer::HipOffsetFrom(big)), 0.15f, kEps);
}

TEST(Vector3Ext, FlatDropsTheHeight) { EXPECT_EQ(Zelvarra::Vector3Ext::Flat(Vec3(1, 2, 3)), Vec3(1, 0, 3)); }

TEST_F(RiderStand, PoseFileWithAShortArrayFailsToLoad) {
  auto r = engine.assets().Load<Zelvarra::RigData>("rider_test/short_poses.json");
  ASSERT_FALSE(r);
  // The error has to name the array at fault, so whoever edits the pose file can find it.
  EXPECT_NE(r.error().find("lfoot"), std::string::npos) << r.error();
}

// A bike's own pose set names the shared one and lists only what differs.
TEST_F(RiderStand, PoseFileOnABaseChangesOnlyTheStatesItNames) {
  auto based = engine.assets().Load<Zelvarra::RigData>("rider_test/based_poses.json");
  ASSERT_TRUE(based) << based.error();
  auto base = engine.assets().Load<Zelvarra::RigData>("rider/rider_poses.json");
  ASSERT_TRUE(base) << base.error();
  const auto& b = *based.value();
  const auto& a = *base.value();
  // All states are compared, not just the changed ones, so an override that spills into a
  // neighbouring state is caught.
  for (int i = 0; i < Zelvarra::kAnimStateCount; ++i) {
    SCOPED_TRACE(i);
    if (i == 3) EXPECT_EQ(b.hips[i], Vec3(0, 0.3f, 0));                    // by number
    else if (i == 7) EXPECT_EQ(b.hips[i], Vec3(0.1f, -0.2f, -0.5f));       // by name
    else EXPECT_EQ(b.hips[i], a.hips[i]);
    EXPECT_EQ(b.lfoot[i], Vec3(1, 0, 0));                                  // a whole array
    EXPECT_EQ(b.rfoot[i], a.rfoot[i]);
    EXPECT_NEAR(glm::dot(b.hipsRot[i], a.hipsRot[i]), 1.0f, kEps);
  }
}

TEST_F(RiderStand, PoseFileOnABaseFailsWithTheReason) {
  struct Case {
    const char* file;
    const char* message;
  };
  // Each message is a fragment searched for in the error text. The file based on itself must end
  // in an error too, not in endless loading.
  const Case cases[] = {
      {"rider_test/based_bad_state.json", "no state 'Flying'"},
      {"rider_test/based_on_itself.json", "chain too long"},
      {"rider_test/based_on_missing.json", "no_such_poses.json"},
      {"rider_test/based_unknown_field.json", "hipz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto r = engine.assets().Load<Zelvarra::RigData>(c.file);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find(c.message), std::string::npos) << r.error();
  }
}

TEST_F(RiderStand, StartLoadsTheStatePoseAndHipRotation) {
  // SetUp has already started the rider and run one frame, so these checks read the result of
  // StartPlayer in the idle state, index 0 of the pose arrays.
  const auto& rd = *rider->rd;
  EXPECT_EQ(rider->hippos, rd.hips[0]);
  EXPECT_EQ(rider->lfootpos, rd.lfoot[0]);
  EXPECT_EQ(rider->rhandhintpos, rd.rhandhint[0]);
  EXPECT_NEAR(glm::dot(rider->hiprot, rd.hipsRot[0]), 1.0f, kEps);
  // The grips sit on the bike's handlebar, and the hand targets copy them.
  EXPECT_NEAR(glm::distance(rider->rhandtarget->Position(), rider->handgripR->Position()), 0.0f, 1e-3f);
}

// Blends are watched on a remote rider in trick A, whose handlers start no blends of their own.
TEST_F(RiderStand, BlendOfDurationZeroLandsInTheFirstFrameAndLastsFiftyMilliseconds) {
  rider->localplayer = false;
  rider->state = AnimState::TrickA;
  rider->SetPose(0);  // runs its first frame at once, with the last frame time of 0.02 s
  const auto& rd = *rider->rd;
  EXPECT_EQ(rider->hippos, rd.hips[6]);
  EXPECT_EQ(rider->rfootpos, rd.rfoot[6]);
  EXPECT_EQ(rider->runningBlends, 1);
  Frame();  // at most 0.04 s of blend time
  EXPECT_EQ(rider->runningBlends, 1) << "a zero blend still runs until 0.05 s have passed";
  // With the first step inside SetPose, the blend has now had up to 0.08 s, past the 0.05 s
  // minimum, so its count must be back to 0.
  Frame(2);
  EXPECT_EQ(rider->runningBlends, 0);
}

TEST_F(RiderStand, BlendOfDurationZeroWithNoFrameTimeYetStillLands) {
  rider->localplayer = false;
  rider->state = AnimState::TrickA;
  // With no duration and no elapsed time, a plain elapsed / duration would be 0 / 0. The pose must
  // still land, and the rotation must not turn into NaN.
  engine.time.deltaTime = 0;  // as for a rider started before its first frame
  rider->SetPose(0);
  EXPECT_EQ(rider->hippos, rider->rd->hips[6]);
  EXPECT_FALSE(std::isnan(rider->hiprot.w));
}

TEST_F(RiderStand, BlendIsNotRetargetedByAStateChange) {
  const auto& rd = *rider->rd;
  rider->localplayer = false;
  rider->state = AnimState::TrickA;
  rider->SetPose(0.3f);
  Frame(2);
  // About 0.06 s of the 0.3 s blend has run, so the foot must lie strictly between the idle pose
  // and the trick pose.
  const Vec3 mid = rider->rfootpos;
  EXPECT_GT(glm::distance(mid, rd.rfoot[0]), 0.01f) << "moving away from idle";
  EXPECT_GT(glm::distance(mid, rd.rfoot[6]), 0.01f) << "not there yet";
  rider->state = AnimState::Riding;  // no new blend: only the running one pulls
  // 25 frames are 0.5 s, enough for the blend to finish. It must end on pose 6, the one chosen
  // when SetPose was called, although the state is now Riding.
  Frame(25);
  EXPECT_EQ(rider->runningBlends, 0);
  EXPECT_NEAR(glm::distance(rider->rfootpos, rd.rfoot[6]), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(rider->hippos, rd.hips[6]), 0.0f, 1e-5f);
}

TEST_F(RiderStand, EnteringAStateBlendsToItsPose) {
  bike->bikeSpeed = 30;
  Enter(AnimState::Riding);
  // Only the stance target is set here; the rider's own state machine has to make the change to
  // standing and start the blend to pose 3.
  rider->targetSitStanding = 1;
  Frame(40);
  EXPECT_EQ(rider->state, AnimState::RidingStanding);
  EXPECT_NEAR(glm::distance(rider->hippos, rider->rd->hips[3]), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::dot(rider->hiprot, rider->rd->hipsRot[3]), 1.0f, 1e-4f);
}

TEST_F(RiderStand, HipOffsetZIsClampedButXAndYAreNot) {
  bike->localplayer = false;  // no body-mass step: hipGF stays as set
  // Lets blends left from the start finish; a running one would overwrite the hippos values set
  // below.
  Frame(30);
  // The local hip position is hippos + hipGF, with z held to -0.65..0.4. In the first row 0.3 +
  // 0.2 = 0.5 is cut to 0.4, while 0.5 + 0.1 = 0.6 in x passes unchanged.
  struct Row {
    Vec3 hippos, gf, expected;
  } rows[] = {
      {{0, 0, 0.3f}, {0, 0, 0.2f}, {0, 0, 0.4f}},
      {{0, 0, -0.6f}, {0, 0, -0.1f}, {0, 0, -0.65f}},
      {{0.5f, -0.7f, 0.1f}, {0.1f, -0.1f, 0.1f}, {0.6f, -0.8f, 0.2f}},
  };
  for (const Row& r : rows) {
    rider->hippos = r.hippos;
    rider->hipGF = r.gf;
    Frame();
    const Vec3 p = rider->hips->LocalPosition();
    EXPECT_NEAR(p.x, r.expected.x, kEps);
    EXPECT_NEAR(p.y, r.expected.y, kEps);
    EXPECT_NEAR(p.z, r.expected.z, kEps);
  }
}

TEST_F(RiderStand, AnimOnlyZeroesEveryConstraintEveryFrame) {
  Frame(60);
  // The weight must be well above zero first, or the zeros below would prove nothing about
  // AnimOnly.
  ASSERT_GT(rider->hipWeight, 0.5f);
  rider->AnimOnly = true;
  for (int i = 0; i < 3; ++i) {
    // The weights are raised again before each frame, so clearing them just once, when the flag is
    // switched on, would not pass.
    rider->hipIK->weight = rider->armLIK->weight = 0.7f;
    Frame();
    for (zel::RigConstraint* c : std::initializer_list<zel::RigConstraint*>{
             rider->hipIK, rider->legLIK, rider->legRIK, rider->armLIK, rider->armRIK, rider->headIK, rider->chestIK})
      EXPECT_EQ(c->weight, 0.0f);
  }
}

TEST_F(RiderStand, BodyStartsSeatedThenWeightsMoveAtTwoPerSecondAndLimbsFollowTheClip) {
  // Eased in from 0, the first half second showed the rider floating onto the seat.
  EXPECT_EQ(rider->hipWeight, 1.0f);
  EXPECT_EQ(rider->chestWeight, 1.0f);
  EXPECT_EQ(rider->headWeight, 1.0f);
  Frame(50);
  EXPECT_EQ(rider->hipWeight, 1.0f);
  EXPECT_EQ(rider->lfootweight, 1.0f) << "the idle clip pins the feet";
  bike->bikeSpeed = -3;
  for (int i = 0; i < 60 && rider->state != AnimState::Reversing; ++i) Frame();
  ASSERT_EQ(rider->state, AnimState::Reversing);
  // At two per second, 0.2 s takes the weight from 1 to 0.6; the tolerance of 0.05 leaves room for
  // one frame's step of 0.04.
  Frame(10);  // 0.2 s
  EXPECT_NEAR(rider->chestWeight, 0.6f, 0.05f);
  Frame(40);
  EXPECT_EQ(rider->chestWeight, 0.0f);
  EXPECT_EQ(rider->headWeight, 0.0f);
  EXPECT_EQ(rider->hipWeight, 1.0f);
}

TEST_F(RiderStand, RightGripTwistsWithTheThrottle) {
  bike->in_steering = 0;
  for (float acc : {0.0f, 1.0f}) {
    bike->in_acceleration = acc;
    Frame();
    // Taking out the grip's base rotation leaves just the twist, expected about the local x axis:
    // 15 degrees with the throttle closed, -15 with it fully open.
    const zel::Quat rel = glm::inverse(rider->rhandgripBaseRot) * rider->handgripR->parent()->LocalRotation();
    EXPECT_NEAR(zel::QuatAngle(rel, zel::AngleAxis(ZelPlayer::ThrottleTwist(acc), {1, 0, 0})), 0.0f, 0.05f) << acc;
  }
}

TEST_F(RiderStand, UpperBodyLeanFlipsAtSteeringOfExactlyATenth) {
  // Only the side of the 0.1 threshold matters, not the amount of steering: 0.09 and -1 both lean
  // to +10, 0.1 and 1 both to -10. The 150 frames give the value 3 s to settle.
  struct Row {
    float steering, sign;
  } rows[] = {{0.1f, -1}, {0.09f, 1}, {-1.0f, 1}, {1.0f, -1}};
  for (const Row& r : rows) {
    input->steering = r.steering;
    Frame(150);
    EXPECT_NEAR(rider->lookSteer, 10.0f * r.sign, 0.1f) << r.steering;
  }
}

TEST_F(RiderStand, BodyMassPivotFollowsTheRiderAndTheMassHangsOnItsSpring) {
  ASSERT_NE(rider->pmPivot, nullptr);
  ASSERT_NE(rider->pmRB, nullptr);
  Frame(10);
  // The pivot sits 1.2 m from the rider's origin along the rider's own up axis, so it tilts with
  // the bike.
  const Vec3 expected = rider->node()->Position() + 1.2f * rider->node()->Up();
  EXPECT_NEAR(glm::distance(rider->pmPivot->node()->Position(), expected), 0.0f, 0.02f);
  // The mass hangs on its spring a few centimetres below the pivot.
  EXPECT_LT(glm::distance(rider->pm->Position(), expected), 0.1f);
  EXPECT_EQ(rider->hipGF, Vec3(0)) << "a bike at rest gives no hip offset";
}

// The base SetUp makes the bike's body kinematic; here it is dynamic again, so that it can carry
// the velocities a test sets. Gravity is off so that it adds no falling speed. The bike's
// controller stays disabled.
class RiderOnMovingBike : public RiderStand {
 protected:
  void SetUp() override {
    RiderStand::SetUp();
    bike->rb->SetKinematic(false);
    bike->rb->useGravity = false;
  }
};

TEST_F(RiderOnMovingBike, HipOffsetIsSidewaysForRollAndZeroForStraightMotion) {
  bike->rb->SetVelocity({0, 0, 10});
  bike->rb->SetAngularVelocity({0, 0, 0});
  // Called directly, with no frame between the calls, so each result comes from the velocities set
  // just before it and not from a physics step.
  rider->ProcessPlayerMass();
  EXPECT_LT(glm::length(rider->hipGF), 1e-4f);
  bike->rb->SetAngularVelocity({0, 0, 0.5f});  // rolling about the long axis
  rider->ProcessPlayerMass();
  EXPECT_GT(std::fabs(rider->hipGF.x), 0.01f);
  // Rolling must push the hips mainly sideways: y and z together stay under a fifth of x.
  EXPECT_LT(std::fabs(rider->hipGF.y) + std::fabs(rider->hipGF.z), 0.2f * std::fabs(rider->hipGF.x));
  // A roll this fast tests the upper limit: the offset may not exceed 0.15, with a small margin
  // for rounding.
  bike->rb->SetAngularVelocity({0, 0, 6.5f});
  rider->ProcessPlayerMass();
  EXPECT_LE(glm::length(rider->hipGF), 0.15f + 1e-5f);
}

}  // namespace
