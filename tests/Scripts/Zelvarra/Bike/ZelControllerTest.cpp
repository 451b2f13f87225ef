// The controller in a headless world: set-up, the first shift, the speed report, the contact
// crash thresholds, the crash sequence and the wheelie notices.
#include <gtest/gtest.h>

#include <vector>

#include "Scripts/DesafioTwin/DesafioTwin.h"
#include "Scripts/Zelvarra/Bike/ZelFX.h"
#include "Scripts/Zelvarra/UI/FallManager.h"
#include "platform/physics/Contact.h"
#include "platform/physics/RigidBody.h"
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
  auto* twin = engine.CreateNode("Twin")->AddComponent<Zelvarra::DesafioTwin>();
  Ride(1.0f);  // settled on its wheels, nose level (the rear sits a hair lower)
  ASSERT_GE(bike->wheelieAngle, 0.0f);
  Hold(0, 0, true);
  Step(2);
  EXPECT_TRUE(bike->onWheelie);
  EXPECT_EQ(twin->wheelieStarts, 1);
  EXPECT_EQ(bike->wheelieMod45, 0.0f);
  // Releasing the input does not end it while the nose stays level.
  Hold(0, 0, false);
  Step(5);
  EXPECT_TRUE(bike->onWheelie);
  EXPECT_EQ(twin->wheelieEnds, 0);
  // A remote bike never tells the challenge.
  bike->localplayer = false;
  bike->onWheelie = !bike->onWheelie;
  const int starts = twin->wheelieStarts, ends = twin->wheelieEnds;
  Step();
  EXPECT_EQ(twin->wheelieStarts, starts);
  EXPECT_EQ(twin->wheelieEnds, ends);
}

}  // namespace
}  // namespace zeltest
