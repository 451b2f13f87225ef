// The rider's state machine on a frozen bike: thresholds, trick presses, transitions and the
// sit/stand choice.
#include <gtest/gtest.h>

#include "Scripts/DesafioTwin/DesafioTwin.h"
#include "platform/anim/RigConstraint.h"
#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/physics/RaycastHit.h"
#include "RiderStand.h"
#include "Scripts/Zelvarra/Player/ZelRagdoll.h"

#include <algorithm>
#include <vector>

namespace {
using zeltest::RiderStand;
using Zelvarra::AnimState;

TEST_F(RiderStand, StartsIdleAndSettles) {
  EXPECT_EQ(rider->state, AnimState::Idle);
  EXPECT_NE(rider->anim, nullptr);
  EXPECT_EQ(rider->moto, bike);
  EXPECT_EQ(rider->fingersRot.size(), rider->fingers.size());
  Settle();
}

struct SpeedCase {
  AnimState from;
  float speed;
  bool onWheelie;
  AnimState expected;
};

class RiderSpeedRules : public RiderStand, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(RiderSpeedRules, LeaveOrStayByStrictThresholds) {
  const SpeedCase c = GetParam();
  bike->bikeSpeed = c.from == AnimState::Reversing ? -3.0f : (c.from == AnimState::Idle ? 0.0f : 20.0f);
  bike->onWheelie = c.from == AnimState::wheelie;
  Enter(c.from);
  bike->bikeSpeed = c.speed;
  bike->onWheelie = c.onWheelie;
  Frame();
  EXPECT_EQ(rider->state, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Thresholds, RiderSpeedRules,
    ::testing::Values(SpeedCase{AnimState::Idle, 2.5f, false, AnimState::Idle},          // not above 2.5
                      SpeedCase{AnimState::Idle, 2.51f, false, AnimState::Riding},
                      SpeedCase{AnimState::Idle, -1.5f, false, AnimState::Idle},         // not below -1.5
                      SpeedCase{AnimState::Idle, -1.51f, false, AnimState::Reversing},
                      SpeedCase{AnimState::Riding, 2.4f, false, AnimState::Riding},      // 2.4 keeps riding
                      SpeedCase{AnimState::Riding, 2.39f, false, AnimState::Idle},
                      SpeedCase{AnimState::Riding, 1.0f, true, AnimState::wheelie},      // the later call wins
                      SpeedCase{AnimState::Reversing, -1.4f, false, AnimState::Reversing},  // must rise above
                      SpeedCase{AnimState::Reversing, -1.39f, false, AnimState::Idle},
                      SpeedCase{AnimState::wheelie, 20.0f, false, AnimState::Riding}));

TEST_F(RiderStand, ReverseToIdleKeepsTheSitStandChoice) {
  bike->bikeSpeed = -3;
  Enter(AnimState::Reversing);
  rider->targetSitStanding = 1;
  bike->bikeSpeed = 0;
  Frame();
  EXPECT_EQ(rider->state, AnimState::Idle);
  EXPECT_EQ(rider->targetSitStanding, 1.0f);
}

struct TrickCase {
  AnimState from;
  float angle;
  bool onWheelie;
  AnimState expected;
};

class RiderTrickPress : public RiderStand, public ::testing::WithParamInterface<TrickCase> {};

TEST_P(RiderTrickPress, IsConsumedAndActsOnlyAboveTheAngle) {
  const TrickCase c = GetParam();
  bike->bikeSpeed = 30;
  bike->onWheelie = c.onWheelie;
  bike->wheelieAngle = c.angle;
  Enter(c.from);
  input->doTrick = true;
  Frame();
  EXPECT_FALSE(input->doTrick);
  EXPECT_EQ(rider->state, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Angles, RiderTrickPress,
    ::testing::Values(TrickCase{AnimState::wheelie, 60.0f, true, AnimState::wheelie},  // strict: 60 does nothing
                      TrickCase{AnimState::wheelie, 60.5f, true, AnimState::TrickB},
                      TrickCase{AnimState::wheelieStanding, 20.0f, true, AnimState::wheelieStanding},
                      TrickCase{AnimState::wheelieStanding, 20.5f, true, AnimState::TrickA},
                      TrickCase{AnimState::Riding, 70.0f, false, AnimState::Riding},    // dropped while riding
                      TrickCase{AnimState::TrickA, 50.0f, true, AnimState::wheelie},    // a second press ends it
                      TrickCase{AnimState::TrickB, 70.0f, true, AnimState::wheelie}));

TEST_F(RiderStand, NoHandlerActsWhileATransitionRuns) {
  bike->bikeSpeed = 30;
  bike->wheelieAngle = 70;
  Enter(AnimState::Riding);
  bike->onWheelie = true;
  Frame();  // the riding handler sees onWheelie and starts the cross-fade to the wheelie
  ASSERT_EQ(rider->state, AnimState::wheelie);
  input->doTrick = true;
  Frame();
  ASSERT_FALSE(rider->canChangeState);
  EXPECT_TRUE(input->doTrick) << "the press waits for the cross-fade";
  EXPECT_EQ(rider->state, AnimState::wheelie);
  Settle();
  EXPECT_FALSE(input->doTrick);
  EXPECT_EQ(rider->state, AnimState::TrickB);
}

TEST_F(RiderStand, SitStandSurvivesAllButIdleAndReverse) {
  bike->bikeSpeed = 30;
  Enter(AnimState::Riding);
  input->changeRidingPosition = true;
  Settle();
  EXPECT_FALSE(input->changeRidingPosition);
  EXPECT_EQ(rider->state, AnimState::RidingStanding);
  bike->onWheelie = true;
  Settle();
  EXPECT_EQ(rider->state, AnimState::wheelieStanding) << "the wheelie enters seated and swaps at once";
  EXPECT_EQ(rider->targetSitStanding, 1.0f);
  bike->onWheelie = false;
  Settle();
  EXPECT_EQ(rider->state, AnimState::RidingStanding);
  bike->bikeSpeed = 0;
  Settle();
  EXPECT_EQ(rider->state, AnimState::Idle);
  EXPECT_EQ(rider->targetSitStanding, 0.0f);
}

TEST_F(RiderStand, TrickBEndsBelowFiftyFiveOrAfterScrapingBack) {
  bike->bikeSpeed = 30;
  bike->onWheelie = true;
  bike->wheelieAngle = 70;
  bike->scrapeAngle = 65;
  Enter(AnimState::TrickB);
  EXPECT_EQ(rider->animOverrideSteering, 65.0f);
  Frame(5);
  EXPECT_EQ(rider->state, AnimState::TrickB);
  EXPECT_TRUE(rider->raspou) << "70 is past the scrape angle";
  bike->wheelieAngle = 64;
  Frame();
  EXPECT_EQ(rider->state, AnimState::wheelie);
  EXPECT_EQ(rider->animOverrideSteering, 0.0f);
}

TEST_F(RiderStand, RemoteRiderNeverChangesStateByItself) {
  rider->localplayer = false;
  bike->bikeSpeed = 50;
  Frame(30);
  EXPECT_EQ(rider->state, AnimState::Idle);
  rider->SetNewState(2);
  Settle();
  input->doTrick = true;
  bike->bikeSpeed = 0;
  Frame();
  EXPECT_EQ(rider->state, AnimState::Riding);
  EXPECT_FALSE(input->doTrick) << "the riding handler drops presses for every rider";
}

TEST_F(RiderStand, ARemoteRidersRigRestsWhileNoCameraDrawsIt) {
  auto rigs = rider->node()->GetComponentsInChildren<zel::ConstraintRig>(true);
  auto looks = rider->node()->GetComponentsInChildren<zel::MeshRenderer>(true);
  ASSERT_FALSE(rigs.empty());
  ASSERT_FALSE(looks.empty());
  auto culled = [&] {
    for (auto* r : rigs)
      if (!r->culled) return false;
    return true;
  };
  Frame(3);  // headless: nothing is ever drawn
  EXPECT_FALSE(culled()) << "the local rider is always posed";
  rider->localplayer = false;
  Frame();
  EXPECT_TRUE(culled());
  for (auto* r : looks) r->drawnFrame = engine.time.frameCount;  // a camera drew it this frame
  Frame();
  EXPECT_FALSE(culled());
  Frame(2);
  EXPECT_TRUE(culled()) << "out of view again";

  // Held frames draw nothing: a rider on the last picture shown stays posed through them.
  auto& rs = engine.GetSystem<zel::RenderSystem>();
  for (auto* r : looks) r->drawnFrame = engine.time.frameCount;
  rs.HoldFrames(rider);
  Frame(3);
  EXPECT_FALSE(culled()) << "the first picture after the hold shows it posed";
  rs.ReleaseFrames(rider);
  Frame(2);
  EXPECT_TRUE(culled());
  // A rider started since the last picture (a copy made while a new bike holds the frames) is
  // posed until a picture shows whether it is in view.
  rs.HoldFrames(rider);
  rider->StartPlayer();
  Frame(2);
  EXPECT_FALSE(culled());
  rs.ReleaseFrames(rider);
  Frame(2);
  EXPECT_TRUE(culled());
}

TEST_F(RiderStand, AnUnseenRemoteRiderIsPosedTheFrameItIsSeenAndWhenItCrashes) {
  // A twin rider always in view is the reference; both are remote and get the same calls.
  auto made = Zelvarra::SpawnBike(engine, "bikes/test_bike.json", {20, 0.05f, 0}, {1, 0, 0, 0},
                                  {.local = false, .startRider = false});
  ASSERT_TRUE(made) << made.error();
  made->moto->SetEnabled(false);
  made->moto->rb = made->moto->node()->GetComponent<zel::RigidBody>();
  made->moto->rb->SetKinematic(true);
  Zelvarra::ZelPlayer* twin = made->rider;
  twin->localplayer = false;
  twin->StartPlayer();
  rider->localplayer = false;
  bike->localplayer = false;
  auto looks = rider->node()->GetComponentsInChildren<zel::MeshRenderer>(true);
  auto twinLooks = twin->node()->GetComponentsInChildren<zel::MeshRenderer>(true);
  bool riderSeen = false;
  auto frame = [&](int n) {
    for (int i = 0; i < n; ++i) {
      for (auto* r : twinLooks) r->drawnFrame = engine.time.frameCount;
      if (riderSeen)
        for (auto* r : looks) r->drawnFrame = engine.time.frameCount;
      Frame();
    }
  };
  // The humanoid bones (the ones the ragdoll takes over), in the rider's own space.
  auto pose = [](Zelvarra::ZelPlayer* r) {
    std::vector<zel::Vec3> out;
    for (const auto& b : r->_ragdoll->bones)
      if (const zel::Node* n = b.origin) {
        out.push_back(r->node()->InverseTransformPoint(n->Position()));
        out.push_back(r->node()->InverseTransformPoint(n->Position() + n->Forward()));
      }
    return out;
  };
  auto expectSamePose = [&](const char* when) {
    const auto a = pose(rider), b = pose(twin);
    ASSERT_EQ(a.size(), b.size());
    float worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, glm::length(a[i] - b[i]));
    EXPECT_LT(worst, 1e-3f) << when;
  };
  ASSERT_NE(rider->_ragdoll, nullptr);
  ASSERT_NE(twin->_ragdoll, nullptr);
  ASSERT_FALSE(rider->_ragdoll->bones.empty());
  for (auto* r : {rider, twin}) r->anim->Play("Idle");
  frame(12);
  for (auto* r : {rider, twin}) r->SetNewState(2);
  frame(3);  // into the riding pose's blend, unseen
  riderSeen = true;
  frame(1);
  expectSamePose("the first frame seen");

  riderSeen = false;
  frame(3);
  for (auto* r : {rider, twin}) r->SetNewState(0);
  frame(21);  // back toward idle, unseen for long past its refresh frames
  for (auto* r : {rider, twin}) r->SwitchRemoteAnimRagdoll(true);
  float worst = 0;
  for (size_t i = 0; i < rider->_ragdoll->bones.size(); ++i) {
    const zel::Node* a = rider->_ragdoll->bones[i].target;
    const zel::Node* b = twin->_ragdoll->bones[i].target;
    ASSERT_TRUE(a && b);
    worst = std::max(worst, glm::length(rider->node()->InverseTransformPoint(a->Position()) -
                                        twin->node()->InverseTransformPoint(b->Position())));
  }
  EXPECT_LT(worst, 1e-3f) << "the ragdoll starts from the pose it would have had in view";
}

struct NewStateCase {
  int value;
  AnimState expected;
  float sitStand;
  float steering;
};

class RiderSetNewState : public RiderStand, public ::testing::WithParamInterface<NewStateCase> {};

TEST_P(RiderSetNewState, GoesToTheStateOfEveryValue) {
  const NewStateCase c = GetParam();
  rider->localplayer = false;
  rider->SetNewState(2);  // start away from idle so 0 is a change too
  Settle();
  rider->targetSitStanding = 0.5f;  // neither value: shows whether the call set it
  rider->SetNewState(c.value);
  EXPECT_EQ(rider->state, c.expected);
  EXPECT_EQ(rider->targetSitStanding, c.sitStand);
  EXPECT_EQ(rider->animOverrideSteering, c.steering);
}

INSTANTIATE_TEST_SUITE_P(
    Values, RiderSetNewState,
    ::testing::Values(NewStateCase{0, AnimState::Idle, 0.0f, 0}, NewStateCase{1, AnimState::Reversing, 0.0f, 0},
                      NewStateCase{2, AnimState::Riding, 0.5f, 0},  // already riding: nothing happens
                      NewStateCase{3, AnimState::Riding, 1.0f, 0},  // the handler swaps to standing later
                      NewStateCase{4, AnimState::wheelie, 0.0f, 0}, NewStateCase{5, AnimState::wheelie, 1.0f, 0},
                      NewStateCase{6, AnimState::TrickA, 0.5f, 0}, NewStateCase{7, AnimState::TrickB, 0.5f, 65},
                      NewStateCase{8, AnimState::Riding, 0.5f, 0},  // out of range: ignored
                      NewStateCase{-1, AnimState::Riding, 0.5f, 0}));

TEST_F(RiderStand, TrickFlagsCountOnlyTheLocalRidersTricks) {
  zel::Node* n = engine.CreateNode("Twin");
  auto* twin = n->AddComponent<Zelvarra::DesafioTwin>();
  bike->bikeSpeed = 30;
  bike->onWheelie = true;
  bike->wheelieAngle = 40;
  rider->localplayer = false;
  Enter(AnimState::TrickA);
  Frame(3);
  EXPECT_FALSE(twin->trickA);
  rider->localplayer = true;
  Frame();
  EXPECT_TRUE(twin->trickA);
}

TEST_F(RiderStand, CrashForcesIdleAndClearsTriggers) {
  bike->bikeSpeed = 30;
  bike->onWheelie = true;
  bike->wheelieAngle = 70;
  rider->targetSitStanding = 1;
  Enter(AnimState::TrickB);
  rider->anim->SetTrigger("TrickA");
  rider->SwitchAnimRagdoll(true);
  EXPECT_EQ(rider->state, AnimState::Idle);
  EXPECT_EQ(rider->animOverrideSteering, 0.0f);
  EXPECT_EQ(rider->targetSitStanding, 0.0f);
  EXPECT_FALSE(rider->anim->GetTrigger("TrickA"));
  EXPECT_TRUE(rider->anim->GetTrigger("Idle"));
  for (zel::Node* m : rider->playermesh) EXPECT_FALSE(m->ActiveSelf());
  rider->SwitchAnimRagdoll(false);
  EXPECT_FALSE(rider->playermesh[0]->ActiveSelf()) << "third-person view: no first-person body";
  EXPECT_TRUE(rider->playermesh[1]->ActiveSelf());
  EXPECT_TRUE(rider->playermesh[2]->ActiveSelf());
}

// The flat test map's ground is one huge box, and ray casts against it miss or hit at the wrong
// height; the real maps' ground is a height field. The frozen stand needs no contacts, so the
// hand ray gets a flat height field of its own.
void LayFlatHeightField(zel::Engine& engine) {
  for (zel::Node* r : engine.scenes().ActiveScene()->RootNodes())
    if (auto* box = r->name == "Ground" ? r->GetComponent<zel::BoxCollider>() : nullptr) box->SetEnabled(false);
  zel::Node* field = engine.CreateNode("FlatField");
  field->SetPosition({-20, 0, -20});
  auto* tc = field->AddComponent<zel::TerrainCollider>();
  tc->width = 2;
  tc->depth = 2;
  tc->size = {40, 0, 40};
  tc->heights = {0, 0, 0, 0};
}

TEST_F(RiderStand, TrickBDragsTheLeftHandOnTheGround) {
  LayFlatHeightField(engine);
  auto* twin = engine.CreateNode("Twin")->AddComponent<Zelvarra::DesafioTwin>();
  zel::Node* b = bike->node();
  const zel::Vec3 contact = bike->trw->Position() - zel::Vec3(0, 0.32f, 0);  // the base bike's rear tyre
  const zel::Vec3 p0 = b->Position();
  const zel::Quat r0 = b->Rotation();
  bike->bikeSpeed = 25;
  bike->onWheelie = true;
  // From just above the trick's entry angle to past the bike's scrape angle: the hand reaches
  // the ground all the way.
  bool entered = false;
  for (float angle : {62.0f, 70.0f, 80.0f}) {
    SCOPED_TRACE(angle);
    // The bike stands on its rear wheel, turned about the wheel's ground contact.
    const zel::Quat q = zel::AngleAxis(angle, {-1, 0, 0});
    b->SetPositionAndRotation(contact + q * (p0 - contact), q * r0);
    bike->wheelieAngle = angle;
    if (!entered) {
      Enter(AnimState::wheelie);
      input->doTrick = true;
      Frame();
      ASSERT_EQ(rider->state, AnimState::TrickB);
      entered = true;
    }
    rider->raspou = false;  // the stand moves the bike by hand; no scrape to come back from
    // The frozen controller does not turn the bar; with no steering its step turns it halfway to
    // the rider's animated angle, and the trick's left-hand pose is authored for that bar.
    for (int i = 0; i < 40; ++i) {
      bike->handlemesh->SetLocalRotation(Zelvarra::ZelController::BarRotation(bike->animationSteer, 0.0f));
      Frame();
    }
    ASSERT_EQ(rider->state, AnimState::TrickB);
    EXPECT_GT(bike->animationSteer, 60.0f) << "the rider turns the bar for the trick";
    EXPECT_GT(rider->openhand, 0.0f) << "past 60 degrees the fingers open";
    // The stored pose puts the grip below the ground, so the ray has something to clamp.
    EXPECT_LT(rider->handgripL->Position().y, rider->handOffsetY);
    zel::RaycastHit hit;
    const zel::Vec3 hand = rider->lhandtarget->Position();
    ASSERT_TRUE(engine.GetSystem<zel::PhysicsWorld>().Raycast(hand + zel::kUp, -zel::kUp, hit, 2.0f, rider->levelmask))
        << "hand target at " << hand.y;
    EXPECT_NEAR(hand.y - hit.point.y, rider->handOffsetY, 1e-3f) << "the hand rests its offset above the ground";
    EXPECT_GT(rider->lhandweight, 0.9f) << "the arm reaches for the target";
    // The hand bone itself reaches the target: the pose brings the shoulder within arm's length.
    zel::Node* handBone = rider->node()->FindDeep("LeftHand");
    EXPECT_LT(glm::distance(handBone->Position(), hand), 0.03f) << "hand bone at " << handBone->Position().y;
  }
  EXPECT_TRUE(twin->trickB);
}

}  // namespace

