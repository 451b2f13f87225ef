// The challenge itself: armed only on the challenge bike by the local bike riding through the
// marker, one wheelie timed per attempt, the icons lit per goal and the file written only when
// all three goals meet in one wheelie.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>

#include "Scripts/DesafioTwin/DesafioTwin.h"
#include "Scripts/DesafioTwin/TriggerDesafio.h"
#include "Scripts/GameTypes.h"
#include "Scripts/Garage/BikeSpawn.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Node.h"
#include "platform/core/SceneManager.h"
#include "platform/device/DataFolder.h"
#include "platform/device/Device.h"
#include "platform/device/MemorySettingsStore.h"
#include "platform/device/Settings.h"
#include "platform/physics/SphereCollider.h"
#include "tests/support/EngineFixture.h"

namespace zeltest {
namespace {

namespace fs = std::filesystem;
using Zelvarra::DesafioTwin;
using Zelvarra::TriggerDesafio;

constexpr float kFrame = 0.02f;
const zel::Color kOff{1, 1, 1, 0.3f};
const zel::Color kOn{1, 0.8f, 0.2f, 1};

class Challenge : public EngineTest {
 protected:
  void SetUp() override {
    Zelvarra::RegisterGameTypes();
    Zelvarra::RegisterGameLoaders(engine);
    dir = fs::temp_directory_path() / ("zel_twin_run_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    engine.GetSystem<zel::Device>().overrideDataPath = dir.string();
    engine.GetSystem<zel::Settings>().Use(std::make_unique<zel::MemorySettingsStore>());
  }
  void TearDown() override { fs::remove_all(dir); }

  /// The challenge with its panel and icons, on the stored bike.
  DesafioTwin* Make(int storedBike) {
    engine.GetSystem<zel::Settings>().store().SetInt("bikeindex", storedBike);
    panel = engine.CreateNode("Panel");
    panel->SetActive(false);
    zel::Node* n = engine.CreateNode("Twin");
    auto* twin = n->AddComponent<DesafioTwin>();
    for (zel::UiImage** icon : {&twin->desafio_tempo, &twin->desafio_trickA, &twin->desafio_trickB}) {
      *icon = engine.CreateNode("Icon", panel)->AddComponent<zel::UiImage>();
      (*icon)->color = kOff;
    }
    twin->panelChallenge = panel;
    twin->off = kOff;
    twin->on = kOn;
    return twin;
  }
  /// The marker with its trigger sphere at `at`.
  TriggerDesafio* Marker(zel::Vec3 at) {
    zel::Node* n = engine.CreateNode("DesafioSpot");
    n->SetPosition(at);
    auto* sphere = n->AddComponent<zel::SphereCollider>();
    sphere->isTrigger = true;
    sphere->radius = 1.6f;
    return n->AddComponent<TriggerDesafio>();
  }
  void Frames(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) engine.Frame(kFrame);
  }
  std::string File() const {
    auto bytes = zel::ReadWholeFile((dir / DesafioTwin::FILE_NAME).string());
    return bytes ? *bytes : "";
  }
  /// Which icons are lit: time, trick A, trick B.
  std::array<bool, 3> Lit(const DesafioTwin& t) const {
    return {t.desafio_tempo->color == kOn, t.desafio_trickA->color == kOn, t.desafio_trickB->color == kOn};
  }

  fs::path dir;
  zel::Node* panel = nullptr;
};

TEST_F(Challenge, AnotherBikeHidesTheMarkerAndNeverStartsTheRoutine) {
  DesafioTwin* twin = Make(4);
  TriggerDesafio* marker = Marker({0, 1, 0});
  engine.Frame(kFrame);
  EXPECT_FALSE(marker->node()->ActiveSelf());
  EXPECT_FALSE(twin->CanStartChallenge());
  marker->StartChallenge();
  EXPECT_FALSE(twin->startChallenge);
  EXPECT_FALSE(panel->ActiveSelf());
  // Even armed by hand, a wheelie on another bike is not an attempt.
  twin->startChallenge = true;
  twin->trickA = twin->trickB = true;
  twin->OnWheelie();
  Frames(61.5f);
  EXPECT_FALSE(twin->Running());
  EXPECT_EQ(twin->timerWheelie, 0.0f);
  EXPECT_EQ(File(), "") << "nothing written";
}

TEST_F(Challenge, TheMarkerSpinsOnTheChallengeBikeAndAWheelieBeforeArmingIsNoAttempt) {
  DesafioTwin* twin = Make(DesafioTwin::kChallengeBike);
  TriggerDesafio* marker = Marker({0, 1, 0});
  engine.Frame(kFrame);
  ASSERT_TRUE(marker->node()->ActiveSelf());
  const zel::Vec3 f0 = marker->node()->Forward();
  Frames(1.0f);
  EXPECT_NEAR(zel::SignedAngle(f0, marker->node()->Forward(), zel::kUp), 40.0f, 1.0f) << "40 degrees a second";
  twin->OnWheelie();
  EXPECT_FALSE(twin->Running()) << "not armed yet";
  marker->StartChallenge();
  EXPECT_TRUE(twin->startChallenge);
  EXPECT_TRUE(panel->ActiveSelf());
}

// A long wheelie with only one trick is two goals, never the challenge; its end turns the icons
// off and clears the attempt.
TEST_F(Challenge, SixtyOneSecondsWithOnlyTrickALightTwoIconsAndWriteNothing) {
  DesafioTwin* twin = Make(DesafioTwin::kChallengeBike);
  twin->LoadData(DesafioTwin::FILE_NAME, DesafioTwin::DATA_INDEX);
  const std::string locked = File();
  twin->startChallenge = true;
  twin->OnWheelie();
  Frames(5.0f);
  EXPECT_EQ(Lit(*twin), (std::array<bool, 3>{false, false, false}));
  twin->trickA = true;
  Frames(56.0f);
  EXPECT_GT(twin->timerWheelie, 60.0f);
  EXPECT_EQ(Lit(*twin), (std::array<bool, 3>{true, true, false}));
  EXPECT_EQ(twin->state, 2);
  EXPECT_TRUE(File() == locked) << "nothing written";
  EXPECT_EQ(twin->obd, DesafioTwin::kLocked);

  twin->OffWheelie();
  EXPECT_EQ(Lit(*twin), (std::array<bool, 3>{false, false, false}));
  EXPECT_FALSE(twin->trickA);
  EXPECT_EQ(twin->timerWheelie, 0.0f);
  engine.Frame(kFrame);
  EXPECT_FALSE(twin->Running());
  EXPECT_EQ(twin->timerWheelie, 0.0f) << "the ended routine no longer counts";
}

TEST_F(Challenge, AllThreeGoalsInOneWheelieWriteTheCompletedFileOnce) {
  DesafioTwin* twin = Make(DesafioTwin::kChallengeBike);
  twin->LoadData(DesafioTwin::FILE_NAME, DesafioTwin::DATA_INDEX);
  const std::string locked = File();
  twin->startChallenge = true;
  // A trick done just before the front lifts counts for the wheelie that follows.
  twin->trickB = true;
  twin->OnWheelie();
  Frames(20.0f);
  twin->trickA = true;
  Frames(39.8f);
  EXPECT_TRUE(File() == locked) << "60 s not yet passed";
  Frames(1.0f);
  const std::string done = File();
  ASSERT_EQ(done.size(), 1024u);
  EXPECT_EQ(done[768], 'I');
  EXPECT_NE(done.substr(0, 768), locked.substr(0, 768));
  EXPECT_EQ(twin->obd, DesafioTwin::kCompleted);
  EXPECT_EQ(twin->state, 3);
  Frames(2.0f);
  EXPECT_TRUE(File() == done) << "written once";
  // Completed: the icons stay lit for the rest of the ride.
  twin->OffWheelie();
  EXPECT_EQ(Lit(*twin), (std::array<bool, 3>{true, true, true}));
}

// The nose can drop below level and come up again in two physics steps of one frame: the new
// attempt is timed by one routine, at the clock's pace.
TEST_F(Challenge, AWheelieEndedAndStartedWithinOneFrameIsTimedOnce) {
  DesafioTwin* twin = Make(DesafioTwin::kChallengeBike);
  twin->startChallenge = true;
  twin->OnWheelie();
  Frames(1.0f);
  twin->OffWheelie();
  twin->OnWheelie();
  Frames(10.0f);
  EXPECT_NEAR(twin->timerWheelie, 10.0f + kFrame, 0.05f);
}

// Riding through the marker: the local player's bike arms it, a remote rider's bike does not.
TEST_F(Challenge, OnlyTheLocalBikeArmsTheMarker) {
  ASSERT_TRUE(engine.scenes().LoadSceneNow("MAP_TEST"));
  for (bool local : {false, true}) {
    SCOPED_TRACE(local ? "local" : "remote");
    DesafioTwin* twin = Make(DesafioTwin::kChallengeBike);
    TriggerDesafio* marker = Marker({0, 1.2f, 0});
    engine.Frame(kFrame);
    auto made = Zelvarra::SpawnBike(engine, "bikes/gemea450.json", {0, 0.05f, 0}, {1, 0, 0, 0},
                                    {.local = local, .startRider = false});
    ASSERT_TRUE(made) << made.error();
    Frames(0.5f);
    EXPECT_EQ(twin->startChallenge, local);
    EXPECT_EQ(panel->ActiveSelf(), local);
    engine.Destroy(made->node);
    engine.Destroy(marker->node());
    engine.Destroy(twin->node());
    engine.Frame(kFrame);
  }
}

}  // namespace
}  // namespace zeltest
