// The controller in a headless world: set-up, the first shift, the speed report, the contact
// crash thresholds, the crash sequence and the wheelie notices.
#include <gtest/gtest.h>

#include <vector>

#include "Scripts/DesafioTwin/DesafioTwin.h"
#include "Scripts/Zelvarra/Bike/DigitalSpeedo.h"
#include "Scripts/Zelvarra/Bike/ZelFX.h"
#include "Scripts/Zelvarra/UI/FallManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/physics/Contact.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/TextLabel3D.h"
#include "tests/Scripts/Zelvarra/Bike/BikeRig.h"

using Zelvarra::ZelController;

namespace zeltest {
namespace {

class Controller : public BikeRig {
 protected:
  void SetUp() override {
    BikeRig::SetUp();
    if (HasFatalFailure()) return;
    bike = Spawn(0);
    ASSERT_NE(bike, nullptr);
  }
  ZelController* bike = nullptr;
};

TEST_F(Controller, CreationBuildsTheGearTableAndStartBindsTheBike) {
  EXPECT_EQ(bike->gears, ZelController::BuildGearTable(bike->gearcount, bike->maxspeed));
  EXPECT_EQ(bike->fwgrip_def, bike->fwgrip);
  Step();
  ASSERT_NE(bike->rb, nullptr);
  EXPECT_EQ(bike->rb->maxAngularVelocity, 10.0f);
  EXPECT_EQ(bike->fwrb->maxAngularVelocity, 300.0f);
  EXPECT_EQ(bike->rwrb->solverIterations, 20);
  EXPECT_EQ(bike->rwmesh, bike->trw->Child(0));
  EXPECT_GT(bike->fwradius, 0.2f);
  EXPECT_NEAR(bike->fwradius, bike->fwheelRadius, 0.02f);  // the test bike's mesh matches its collider
  EXPECT_NE(bike->bikeFX, nullptr);
  // The bar now turns about a pivot at its rest pose.
  ASSERT_NE(bike->handlemesh->parent(), nullptr);
  EXPECT_EQ(bike->handlemesh->parent()->name, "handle_pivot");
  EXPECT_EQ(bike->handlemesh->LocalPosition(), zel::Vec3(0.0f));
}

TEST_F(Controller, NoDriveForTheFirstFifthOfASecond) {
  // Only the rear wheel's torque drives here (no frame push), so any motion is the gear's.
  bike->acelcv = zel::Curve::Constant(0.0f);
  Hold(1);
  std::vector<int> gears;
  float spinAtCut = 0;
  for (int i = 0; i < 15; ++i) {
    Step();
    gears.push_back(bike->currentGear);
    if (i == 9) spinAtCut = glm::length(bike->rwrb->angularVelocity());
  }
  // Steps 1-10 fall inside the 0.2 s shift started by the first step; then the first gear engages.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(gears[i], 0) << "step " << i;
  EXPECT_EQ(gears.back(), 1);
  EXPECT_TRUE(bike->changeGear);
  EXPECT_LT(spinAtCut, 1.0f) << "the rear wheel was driven during the cut";  // one driven step gives ~10 rad/s
  Ride(0.5f);
  EXPECT_GT(glm::length(bike->rwrb->angularVelocity()), 2.0f);
}

TEST_F(Controller, LocalBikeReportsWholeSpeedsRemoteDoesNot) {
  std::vector<std::pair<int, int>> events;
  gameData->onSpeedChanged.Add([&](int v, int g) { events.emplace_back(v, g); }, this);
  Hold(1);
  Ride(3.0f);
  ASSERT_FALSE(events.empty());
  for (size_t i = 1; i < events.size(); ++i) EXPECT_NE(events[i].first, events[i - 1].first);
  EXPECT_EQ(gameData->lastvel, static_cast<int>(std::fabs(bike->bikeSpeed)));
  EXPECT_GE(events.back().second, 1);
  const size_t seen = events.size();
  bike->localplayer = false;
  Ride(1.0f);
  EXPECT_EQ(events.size(), seen);
  gameData->onSpeedChanged.RemoveOwner(this);
}

TEST_F(Controller, ContactCrashThresholds) {
  Step();
  struct Case {
    const char* what;
    float impulseSq, speedKmh, pitch;
    bool wheelie, crash;
  } cases[] = {
      {"8000 exactly at 80 km/h", 8000, 80, 0, false, false},
      {"just above 8000 at 80 km/h", 8001, 80, 0, false, true},
      {"hard at 50 km/h exactly", 20000, 50, 0, false, false},
      {"hard just above 50 km/h", 20000, 50.5f, 0, false, true},
      {"wheelie at 20 degrees, 900", 900, 10, 20, true, false},
      {"wheelie at 61 degrees, 900", 900, 10, 61, true, true},
      {"wheelie at 20 degrees, 9000, walking pace", 9000, 3, 20, true, true},
      {"60 degrees exactly keeps 8000", 900, 10, 60, true, false},
  };
  for (const auto& c : cases) {
    bike->crashed = false;
    bike->speedKmh = c.speedKmh;
    bike->wheelieAngle = c.pitch;
    bike->in_wheelie = c.wheelie;
    zel::Contact contact;
    contact.thisBody = bike->rb;
    contact.impulse = zel::Vec3(0, std::sqrt(c.impulseSq), 0);
    // Float rounding of sqrt would blur the exact-limit rows: check the square we pass.
    const float sq = glm::dot(contact.impulse, contact.impulse);
    if (c.impulseSq == 8000 && sq > 8000) contact.impulse.y = std::nextafter(contact.impulse.y, 0.0f);
    bike->OnContact(contact);
    EXPECT_EQ(bike->crashed, c.crash) << c.what;
    bike->StopAllRoutines();
  }
  // A wheel's own contact is not the frame's.
  bike->crashed = false;
  bike->speedKmh = 90;
  zel::Contact wheel;
  wheel.thisBody = bike->rwrb;
  wheel.impulse = zel::Vec3(0, 1000, 0);
  bike->OnContact(wheel);
  EXPECT_FALSE(bike->crashed);
}

TEST_F(Controller, CrashSequenceAndRemoteBikesIgnoreIt) {
  auto* fm = engine.CreateNode("Fall")->AddComponent<Zelvarra::FallManager>();
  Step();
  ASSERT_EQ(Zelvarra::FallManager::Instance, fm);

  bike->localplayer = false;
  bike->CrashBike();
  EXPECT_FALSE(bike->crashed);

  bike->localplayer = true;
  bike->in_acceleration = 0.7f;
  bike->CrashBike();
  EXPECT_TRUE(bike->crashed);
  EXPECT_FALSE(bike->normalCol[0]->enabled());
  EXPECT_TRUE(bike->ragbikecol->ActiveSelf());
  EXPECT_EQ(fm->controlsDisabledFor, bike);
  EXPECT_EQ(fm->fallScreenFor, nullptr);
  // Crashed: the frame update ignores the input record.
  Hold(-1, 1, true);
  Step(3);
  EXPECT_FLOAT_EQ(bike->in_acceleration, 0.7f);
  EXPECT_EQ(bike->in_steering, 0.0f);
  // At rest the fall screen follows within a frame.
  Ride(0.2f);
  EXPECT_EQ(fm->fallScreenFor, bike);

  bike->ResetBike(true);
  EXPECT_TRUE(bike->rb->IsKinematic());
  Step(3);
  EXPECT_FALSE(bike->crashed);
  EXPECT_FALSE(bike->rb->IsKinematic());
  EXPECT_TRUE(bike->normalCol[0]->enabled());
  EXPECT_FALSE(bike->ragbikecol->ActiveSelf());
  // The start is the respawn point nearest to (0, 1, 0).
  EXPECT_LT(glm::distance(bike->t->Position(), gameData->GetClosestRespawn({0, 1, 0}).point), 0.05f);
}

TEST_F(Controller, FallScreenAfterSixSecondsWhenTheBikeNeverStops) {
  auto* fm = engine.CreateNode("Fall")->AddComponent<Zelvarra::FallManager>();
  Hold(1);
  Ride(4.0f);
  ASSERT_GT(bike->bikeSpeed, 20.0f);
  bike->CrashBike();
  // Keep it moving: a crashed bike sliding for ever.
  for (int i = 0; i < 290; ++i) {
    bike->rb->SetVelocity(zel::Vec3(0, 0, 5));
    Step();
  }
  EXPECT_EQ(fm->fallScreenFor, nullptr);
  for (int i = 0; i < 15; ++i) {
    bike->rb->SetVelocity(zel::Vec3(0, 0, 5));
    Step();
  }
  EXPECT_EQ(fm->fallScreenFor, bike);
}

TEST_F(Controller, WheelieOnLevelGroundStartsAtOnceAndIsAnnounced) {
  // An armed challenge on the challenge bike: the notice starts timing the wheelie.
  auto* twin = engine.CreateNode("Twin")->AddComponent<Zelvarra::DesafioTwin>();
  twin->bikeIndex = Zelvarra::DesafioTwin::kChallengeBike;
  twin->startChallenge = true;
  Ride(1.0f);  // settled on its wheels, nose level (the rear sits a hair lower)
  ASSERT_GE(bike->wheelieAngle, 0.0f);
  ASSERT_FALSE(twin->Running());
  Hold(0, 0, true);
  Step(2);
  EXPECT_TRUE(bike->onWheelie);
  EXPECT_TRUE(twin->Running());
  EXPECT_EQ(bike->wheelieMod45, 0.0f);
  // Releasing the input does not end it while the nose stays level.
  Hold(0, 0, false);
  Step(5);
  EXPECT_TRUE(bike->onWheelie);
  EXPECT_FALSE(twin->endChallenge);
  EXPECT_GT(twin->timerWheelie, 0.1f);
  // A remote bike never tells the challenge.
  bike->localplayer = false;
  bike->onWheelie = !bike->onWheelie;
  const float timer = twin->timerWheelie;
  Step();
  EXPECT_FALSE(twin->endChallenge) << "no end notice from a remote bike";
  EXPECT_GT(twin->timerWheelie, timer);
}

TEST_F(Controller, EngineBrakingOnlyWithThrottleClosedAndNoWheelieFlag) {
  // Coasting from the same speed for one second: the decelerations differ by the engine brake.
  auto coast = [&](float throttle, bool wheelieFlag) {
    Hold(1);
    EXPECT_TRUE(RideUntil(20.0f, [&] { return bike->bikeSpeed > 60.0f; }));
    Hold(throttle, 0, wheelieFlag);
    Ride(0.3f);  // the ramp reaches the new throttle
    const float v0 = bike->bikeSpeed;
    Ride(1.0f);
    return (v0 - bike->bikeSpeed) / 3.6f;  // m/s per second
  };
  const float closed = coast(0, false);
  const float withWheelieFlag = coast(0, true);
  // Gear 3 and up at 60 km/h: gearRatio 1, so the engine brake is 0.2 x brakePower.
  EXPECT_NEAR(closed - withWheelieFlag, 0.2f * bike->brakePower, 0.6f);
}

TEST_F(Controller, RearWheelInTheAirCutsYawRollAndSideDrift) {
  Ride(0.5f);
  bike->t->SetPosition(bike->t->Position() + zel::Vec3(0, 3, 0));
  Step();  // airborne now
  const zel::Vec3 w0 = bike->t->TransformDirection(zel::Vec3(0.5f, 2.0f, 1.5f));
  const zel::Vec3 v0 = bike->t->TransformDirection(zel::Vec3(3.0f, 0.0f, 10.0f));
  bike->rb->SetAngularVelocity(w0);
  bike->rb->SetVelocity(v0);
  bike->PhysicsStep(engine.time.fixedDeltaTime);
  const zel::Vec3 w = bike->t->InverseTransformDirection(bike->rb->angularVelocity());
  const zel::Vec3 v = bike->t->InverseTransformDirection(bike->rb->velocity());
  EXPECT_NEAR(w.x, 0.5f, 1e-3f);  // pitch is left free
  EXPECT_NEAR(w.y, 0.2f, 1e-3f);
  EXPECT_NEAR(w.z, 0.15f, 1e-3f);
  // The closed throttle's engine brake took a few cm/s off first.
  EXPECT_NEAR(v.x, 0.3f, 0.01f);
  EXPECT_NEAR(v.z, 10.0f, 0.1f);
}

TEST_F(Controller, RemoteBikeSpinsItsWheelMeshesByTheDistanceCarried) {
  bike->localplayer = false;
  Ride(1.0f);
  ASSERT_GT(bike->fwradius, 0.0f);
  // Carried a quarter of the front wheel's turn forward, then three eighths backwards.
  struct Case {
    float turns, wantDeg;
  } cases[] = {{0.25f, 90.0f}, {-0.375f, -135.0f}};
  for (const auto& c : cases) {
    const zel::Quat front0 = bike->fwmesh->LocalRotation();
    const zel::Quat rear0 = bike->rwmesh->LocalRotation();
    const float d = c.turns * 2.0f * 3.14159265f * bike->fwradius;
    bike->t->SetPosition(bike->t->Position() + zel::Heading(bike->t->Right()) * d);
    bike->OnUpdate();
    const zel::Quat turned = glm::inverse(front0) * bike->fwmesh->LocalRotation();
    const float deg = 2.0f * std::atan2(turned.x, turned.w) * zel::kRad2Deg;
    EXPECT_NEAR(deg, c.wantDeg, 0.5f) << c.turns;
    // The rear mesh turns by its own radius, in the front wheel's direction.
    const zel::Quat rear = glm::inverse(rear0) * bike->rwmesh->LocalRotation();
    const float rearDeg = 2.0f * std::atan2(rear.x, rear.w) * zel::kRad2Deg;
    EXPECT_NEAR(rearDeg, c.wantDeg * bike->fwradius / bike->rwradius, 0.5f) << c.turns;
  }
}

TEST_F(Controller, ARemoteBikeFarFromTheViewerRidesLightAndFullAgainNear) {
  // No camera in this world: the audio listener is the viewer, beside the local bike.
  zel::Node* ears = engine.CreateNode("ears");
  ears->SetPosition({2, 1, 0});
  ears->AddComponent<zel::AudioListener>();
  ZelController* remote = Spawn(0, {0, 0.05f, 150}, {1, 0, 0, 0}, false);
  ASSERT_NE(remote, nullptr);
  const int world = engine.GetSystem<zel::PhysicsWorld>().solverIterations();
  // Ridden far off with light physics, it still rides as a bike: upright, on its wheels, up to speed.
  for (int i = 0; i < 150; ++i) {
    remote->in_acceleration = remote->bikeSpeed < 30.0f ? 1.0f : 0.0f;
    Step();
  }
  EXPECT_FALSE(bike->lightPhysics());
  EXPECT_EQ(bike->rwrb->solverIterations, 20);
  EXPECT_TRUE(remote->lightPhysics());
  EXPECT_EQ(remote->fwrb->solverIterations, world);
  EXPECT_EQ(remote->rwrb->solverIterations, world);
  EXPECT_GT(remote->bikeSpeed, 25.0f);
  EXPECT_GT(remote->tchassis->Up().y, 0.9f);
  EXPECT_LT(std::fabs(remote->trw->Position().y - remote->rwheelRadius), 0.1f) << "the rear wheel on the ground";
  // Nobody reads a far bike's dash: it stays as it was until the bike comes near.
  auto* digits = remote->node()->GetComponentInChildren<Zelvarra::DigitalSpeedo>();
  ASSERT_TRUE(digits && digits->speedo);
  EXPECT_NE(digits->speedo->text, Zelvarra::DigitalSpeedo::SpeedText(remote->bikeSpeed)) << "at 25 km/h and more";
  // The viewer goes to the remote bike (inside the nearer limit, so the choice cannot flicker at
  // one distance): full detail again; the local bike, now far from the viewer, keeps full detail.
  ears->SetPosition(remote->t->Position() + zel::Vec3(6, 1, 0));
  Ride(1.0f);
  EXPECT_FALSE(remote->lightPhysics());
  EXPECT_EQ(remote->fwrb->solverIterations, 20);
  EXPECT_EQ(remote->rwrb->solverIterations, 20);
  EXPECT_EQ(digits->speedo->text, Zelvarra::DigitalSpeedo::SpeedText(remote->bikeSpeed)) << "read again near";
  EXPECT_FALSE(bike->lightPhysics());
  EXPECT_EQ(bike->rwrb->solverIterations, 20);
}

}  // namespace
}  // namespace zeltest
