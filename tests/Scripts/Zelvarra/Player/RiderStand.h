#pragma once
// A rider on a real bike template standing on the flat test map, with the bike's own
// controller switched off and its frame held still, so a test sets speed, pitch and wheelie
// flags by hand and watches the rider's state machine and pose.
#include <gtest/gtest.h>

#include "Scripts/GameTypes.h"
#include "Scripts/Garage/BikeSpawn.h"
#include "Scripts/InputHUB/InputData.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "Scripts/Zelvarra/Player/ZelPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/RigidBody.h"
#include "tests/support/EngineFixture.h"

namespace zeltest {

class RiderStand : public EngineTest {
 protected:
  static constexpr float kStep = 0.02f;

  void SetUp() override {
    Zelvarra::RegisterGameTypes();
    Zelvarra::RegisterGameLoaders(engine);
    auto scene = engine.scenes().LoadSceneNow("MAP_TEST");
    ASSERT_TRUE(scene) << scene.error();
    auto in = engine.assets().Load<Zelvarra::InputData>("data/InputData.json");
    ASSERT_TRUE(in) << in.error();
    input = in.value();
    *input = Zelvarra::InputData{};
    // The rider starts once the bike is frozen.
    auto made = Zelvarra::SpawnBike(engine, "bikes/test_bike.json", {0, 0.05f, 0}, {1, 0, 0, 0},
                                    {.local = true, .startRider = false});
    ASSERT_TRUE(made) << made.error();
    bike = made->moto;
    rider = made->rider;
    ASSERT_NE(rider, nullptr);
    if (freezeBike) {
      // The controller never starts: its published fields are the test's to set.
      bike->SetEnabled(false);
      bike->rb = bike->node()->GetComponent<zel::RigidBody>();
      bike->rb->SetKinematic(true);
    }
    rider->localplayer = true;
    rider->StartPlayer();
    Frame();
  }

  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Frame(kStep);
  }
  /// Frames until no transition runs on the animator (at most 2 s). A trigger fired in a late
  /// update starts its cross-fade in the next frame's animation pass, hence two frames first.
  void Settle() {
    Frame(2);
    for (int i = 0; i < 100 && !rider->canChangeState; ++i) Frame();
    ASSERT_TRUE(rider->canChangeState);
  }
  /// Puts the rider in a state through its own transition and lets the cross-fade finish.
  void Enter(Zelvarra::AnimState s) {
    rider->SetNewState(static_cast<int>(s));
    Settle();
    ASSERT_EQ(rider->state, s);
  }

  bool freezeBike = true;
  Zelvarra::InputData* input = nullptr;
  Zelvarra::ZelController* bike = nullptr;
  Zelvarra::ZelPlayer* rider = nullptr;
};

}  // namespace zeltest
