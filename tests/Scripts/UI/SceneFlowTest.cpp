// The scene chain in one headless engine: intro, menu, the loading routine step by step in both
// languages, the ride, back to the menu and a second ride.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/GameData/GameData.h"
#include "Scripts/GameTypes.h"
#include "Scripts/Cameras/CameraManager.h"
#include "Scripts/Multiplayer/New/LocalServer.h"
#include "Scripts/Multiplayer/New/NetPlayer.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "Scripts/Zelvarra/Camera/ZelCam.h"
#include "Scripts/Zelvarra/Player/ZelPlayer.h"
#include "Scripts/UI/GameLoading.h"
#include "Scripts/UI/Geral.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"
#include "platform/input/Input.h"
#include "platform/anim/TwoBoneIKConstraint.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiNavigation.h"
#include "platform/ui/UiToggle.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/GameScenesFixture.h"

namespace {

using Zelvarra::GameLoading;

// Runs the game's real scenes in one engine and steps frames until the scene change under test has
// happened. Components are looked up by scene name after a change, since those of an unloaded
// scene are gone with it. The chosen map lives in the game data and outlasts a scene change, so
// tests that depend on it set it first or put it back. A ride passes through LOADING, which ends
// with the map as the active scene and GAME loaded beside it.
class SceneFlowTest : public zeltest::GameScenesTest {
 protected:
  /// Frames until the active scene is `name` (at most `seconds`).
  bool RunUntilActive(const std::string& name, float seconds) {
    // The name is tested before each step, so a scene that is already active costs no frame. The
    // return tests again, so one that arrives on the last frame still counts.
    for (int i = 0; i < seconds * 60 && Active() != name; ++i) Frames(1);
    return Active() == name;
  }
  Zelvarra::NetPlayer* LocalPlayer() { return Zelvarra::LocalServer::LocalPlayer(engine); }

  /// One step of the loading routine as seen from outside: status text and progress.
  struct Seen {
    std::string status;
    float progress;
  };
  /// Loads LOADING and records each frame's status and progress until the scene goes.
  std::vector<Seen> RecordLoading(const std::string& map) {
    auto loading = engine.scenes().LoadSceneNow("LOADING");
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and this
    // function returns one.
    EXPECT_TRUE(loading) << loading.error();
    auto* gl = Find<GameLoading>(engine, "LOADING");
    // Set before the first frame is stepped, so the routine has the map's name when it runs.
    gl->mapSceneOverride = map;
    std::vector<Seen> seen;
    // The limit of 600 frames ends the recording even if LOADING never goes.
    for (int i = 0; i < 600 && engine.scenes().GetScene("LOADING"); ++i) {
      Frames(1);
      // Looked up again after each step: the frame may have unloaded LOADING, which leaves gl
      // dangling. That last frame then adds no entry.
      if (auto* g = Find<GameLoading>(engine, "LOADING"))
        seen.push_back({g->status->text, g->loadUI->fillAmount});
    }
    return seen;
  }
};

TEST_F(SceneFlowTest, LoadingRoutineStepsTextsAndProgressInBothLanguages) {
  struct Case {
    const char* lang;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"pt", {"Carregando...", "Inicializando", "Carregando mapa", "Carregando moto"}},
      {"en", {"Loading...", "Initializing", "Loading map", "Loading bike"}},
      // Neither Portuguese nor English: English.
      {"de", {"Loading...", "Initializing", "Loading map", "Loading bike"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    engine.GetSystem<zel::Device>().overrideLanguage = c.lang;
    auto seen = RecordLoading("MAP_TEST");
    ASSERT_FALSE(seen.empty());
    // Each status appears, in order, and none other.
    std::vector<std::string> order;
    // Runs of one text shrink to a single entry, so the number of frames per step does not matter.
    // A text that came back later would be listed twice and fail the comparison.
    for (const Seen& s : seen)
      if (order.empty() || order.back() != s.status) order.push_back(s.status);
    EXPECT_EQ(order, c.texts);
    float last = 0;
    for (const Seen& s : seen) {
      // Equal values pass, as the bar may stand still for some frames; only a step backwards
      // fails.
      EXPECT_GE(s.progress, last) << s.status;
      EXPECT_LT(s.progress, 1.0f) << "the bar never fills";
      last = s.progress;
    }
    EXPECT_FLOAT_EQ(seen.front().progress, 0.05f);
    // The map's share ends at 0.25 + 0.7 of its load: near the end, never full.
    EXPECT_GT(last, 0.8f);
    // The routine ends with the map active, GAME beside it and the bike on the map.
    EXPECT_EQ(Active(), "MAP_TEST");
    ASSERT_NE(engine.scenes().GetScene("GAME"), nullptr);
    ASSERT_NE(LocalPlayer(), nullptr);
    EXPECT_NE(LocalPlayer()->moto, nullptr);
    // Leaves the ride, so the next language starts its loading from the menu.
    engine.scenes().LoadSceneNow("MENU");
  }
}

// Checks the first five frames that reach the screen once LOADING is gone. Frames that were
// stepped but not shown are passed over, so the ride may take time to set itself up as long as
// nobody sees it.
TEST_F(SceneFlowTest, NoFrameShowsTheRideBeforeItsBikeIsPosedAndFramed) {
  auto& render = engine.GetSystem<zel::RenderSystem>();
  auto loading = engine.scenes().LoadSceneNow("LOADING");
  ASSERT_TRUE(loading) << loading.error();
  Find<GameLoading>(engine, "LOADING")->mapSceneOverride = "MAP_TEST";
  int rideFrames = 0;
  for (int i = 0; i < 600 && rideFrames < 5; ++i) {
    // Read before the step: an unchanged count afterwards means that the frame was not shown.
    const long shown = render.framesShown();
    Frames(1);
    if (render.framesShown() == shown) continue;
    // The loading screen covers the ride while it is there.
    if (engine.scenes().GetScene("LOADING")) continue;
    SCOPED_TRACE("ride frame " + std::to_string(rideFrames));
    ++rideFrames;
    Zelvarra::NetPlayer* local = LocalPlayer();
    ASSERT_TRUE(local && local->moto) << "a map with no bike on it";
    Zelvarra::ZelPlayer* rider = local->moto->player;
    ASSERT_NE(rider, nullptr);
    // The arm's tip is the hand and the target its grip; the two must be within 0.05 units in each
    // shown frame.
    for (zel::TwoBoneIKConstraint* arm : {rider->armLIK, rider->armRIK})
      EXPECT_LT(glm::length(arm->tip->Position() - arm->target->Position()), 0.05f) << "a hand off its grip";
    ASSERT_TRUE(Zelvarra::CameraManager::instance && Zelvarra::CameraManager::instance->zelcam);
    EXPECT_TRUE(Zelvarra::CameraManager::instance->zelcam->initialized) << "the camera not yet on the bike";
  }
  // Without this count a ride that never appeared would pass, since the checks above would not
  // have run.
  EXPECT_EQ(rideFrames, 5);
}

TEST_F(SceneFlowTest, SelectMapLogsTheMapAndTheRideLoadsIt) {
  ASSERT_TRUE(engine.scenes().LoadSceneNow("MENU"));
  Frames(1);
  auto* geral = Find<Zelvarra::Geral>(engine, "MENU");
  ASSERT_NE(geral, nullptr);
  struct Case {
    int selection;
    const char* line;
    const char* scene;
  };
  // The circuit comes first and map 0 last, so the test ends with map 0 chosen.
  for (const Case c : {Case{1, "Alterando mapa para AUTODROMO", "MAP1"}, Case{0, "Alterando mapa para ZELVARRA", "MAP0"}}) {
    SCOPED_TRACE(c.scene);
    // A new capture for each case, so a line logged for the previous map cannot satisfy this one.
    zel::LogCapture log;
    // The second pass runs in a menu loaded anew, where the pointer from the first is no longer
    // valid.
    geral = Find<Zelvarra::Geral>(engine, "MENU");
    geral->SelectMap(c.selection);
    EXPECT_TRUE(log.Contains(c.line));
    EXPECT_EQ(geral->gameData->currentMap, c.selection);
    geral->IrParaCena("LOADING");
    // The ride gets 10 s because it goes through the loading routine; the way back to the menu
    // gets 1 s.
    ASSERT_TRUE(RunUntilActive(c.scene, 10.0f));
    Frames(3);
    EXPECT_EQ(engine.scenes().GetScene("LOADING"), nullptr);
    Find<Zelvarra::Geral>(engine, "GAME")->IrParaCena("MENU");
    ASSERT_TRUE(RunUntilActive("MENU", 1.0f));
  }
}

TEST_F(SceneFlowTest, IntroMenuRideBackToMenuAndASecondRide) {
  ASSERT_TRUE(engine.scenes().LoadSceneNow("INTRO"));
  // 60 frames are 1 s, short of the intro's 1.8 s; the wait that follows allows up to 2 s in
  // total.
  Frames(60);
  EXPECT_EQ(Active(), "INTRO") << "the intro shows for 1.8 s";
  ASSERT_TRUE(RunUntilActive("MENU", 1.0f));
  Find<Zelvarra::Geral>(engine, "MENU")->gameData->currentMap = 0;
  // The second pass starts from what the first ride left behind, which a single ride would not
  // test.
  for (int ride = 0; ride < 2; ++ride) {
    SCOPED_TRACE(ride);
    // The menu's ride button, as a finger would press it.
    auto* rideButton = engine.scenes().GetScene("MENU")->Find("Menu/Safe/Main/Ride")->GetComponent<zel::UiButton>();
    ASSERT_NE(rideButton, nullptr);
    auto r = rideButton->ScreenRect();
    auto& ui = engine.GetSystem<zel::UiSystem>();
    // Down and up land on the same point, the button's centre, which makes a press and not a drag.
    ui.InjectPointer(0, zel::PointerPhase::Down, {r.x + r.w / 2, r.y + r.h / 2});
    ui.InjectPointer(0, zel::PointerPhase::Up, {r.x + r.w / 2, r.y + r.h / 2});
    ASSERT_TRUE(RunUntilActive("MAP0", 10.0f));
    Frames(30);
    ASSERT_NE(LocalPlayer(), nullptr);
    EXPECT_NE(LocalPlayer()->moto, nullptr);
    // The ride raises the frame rate target to 90, and the menu must bring it back to 60 below.
    EXPECT_EQ(engine.GetSystem<zel::Device>().targetFrameRate, 90);
    // The pause menu's back-to-menu button unloads the ride and the map.
    auto* menuButton = engine.scenes().GetScene("GAME")->Find("RideUI/PauseMenu/Panel/Menu");
    ASSERT_NE(menuButton, nullptr);
    // Clicked directly, without a pointer, as the test does not open the pause menu first.
    menuButton->GetComponent<zel::UiButton>()->Click();
    Frames(2);
    EXPECT_EQ(Active(), "MENU");
    EXPECT_EQ(engine.scenes().GetScene("GAME"), nullptr);
    EXPECT_EQ(engine.scenes().GetScene("MAP0"), nullptr);
    EXPECT_EQ(engine.GetSystem<zel::Device>().targetFrameRate, 60);
  }
}

TEST_F(SceneFlowTest, MapTogglesShowTheChosenMapWhenTheMenuComesBack) {
  ASSERT_TRUE(engine.scenes().LoadSceneNow("MENU"));
  Frames(1);
  // Finds the toggle on each call, because the ones from before the ride went with their menu.
  auto toggle = [&](const char* name) {
    return engine.scenes().GetScene("MENU")->Find(std::string("Menu/Safe/Main/Map/") + name)->GetComponent<zel::UiToggle>();
  };
  toggle("Autodromo")->SetIsOn(true);
  ASSERT_EQ(Find<Zelvarra::Geral>(engine, "MENU")->gameData->currentMap, 1);
  Find<Zelvarra::Geral>(engine, "MENU")->IrParaCena("LOADING");
  ASSERT_TRUE(RunUntilActive("MAP1", 10.0f));
  // Starts after the choice above, so it hears only what the returning menu logs.
  zel::LogCapture log;
  Find<Zelvarra::Geral>(engine, "GAME")->IrParaCena("MENU");
  ASSERT_TRUE(RunUntilActive("MENU", 1.0f));
  Frames(1);
  EXPECT_TRUE(toggle("Autodromo")->isOn);
  EXPECT_FALSE(toggle("Zelvarra")->isOn);
  // Showing the map is not choosing it again.
  EXPECT_FALSE(log.Contains("Alterando mapa"));
  EXPECT_EQ(Find<Zelvarra::Geral>(engine, "MENU")->gameData->currentMap, 1);
  Find<Zelvarra::Geral>(engine, "MENU")->gameData->currentMap = 0;
}

TEST_F(SceneFlowTest, KeysDownRightUpEnterStartARideFromEveryMenu) {
  auto& input = engine.GetSystem<zel::Input>();
  // A frame passes after the press and another after the release, so the menu sees both changes.
  auto press = [&](zel::Key k) {
    input.InjectKey(k, true);
    Frames(1);
    input.InjectKey(k, false);
    Frames(1);
  };
  ASSERT_TRUE(engine.scenes().LoadSceneNow("MENU"));
  Find<Zelvarra::Geral>(engine, "MENU")->gameData->currentMap = 0;
  for (int ride = 0; ride < 2; ++ride) {
    SCOPED_TRACE(ride);
    Frames(2);
    auto* nav = engine.scenes().GetScene("MENU")->Find("Menu/Safe")->GetComponent<zel::UiNavigation>();
    // Down to the map row, Right to the circuit, Up back to the ride button, Enter.
    press(zel::Key::Down);
    // Right only moves the focus: the circuit is not chosen, which is why the ride below still
    // loads MAP0.
    press(zel::Key::Right);
    ASSERT_NE(nav->focused(), nullptr);
    EXPECT_EQ(nav->focused()->node()->name, "Autodromo");
    press(zel::Key::Up);
    ASSERT_NE(nav->focused(), nullptr);
    EXPECT_EQ(nav->focused()->node()->name, "Ride");
    press(zel::Key::Return);
    ASSERT_TRUE(RunUntilActive("MAP0", 10.0f)) << Active();
    Frames(10);
    Find<Zelvarra::Geral>(engine, "GAME")->IrParaCena("MENU");
    ASSERT_TRUE(RunUntilActive("MENU", 1.0f));
  }
}

TEST_F(SceneFlowTest, UnknownSceneLeavesTheMenuInPlace) {
  ASSERT_TRUE(engine.scenes().LoadSceneNow("MENU"));
  Frames(1);
  zel::LogCapture log;
  Find<Zelvarra::Geral>(engine, "MENU")->IrParaCena("NOPE");
  // Gives a scene change that waits for the next frame time to happen, so an unchanged menu means
  // something.
  Frames(2);
  EXPECT_EQ(Active(), "MENU");
  EXPECT_TRUE(log.Contains("Cena não encontrada: NOPE"));
}

TEST_F(SceneFlowTest, LinksOpenTheGamesOwnFilesAndRefuseOthers) {
  ASSERT_TRUE(engine.scenes().LoadSceneNow("MENU"));
  Frames(1);
  auto& d = engine.GetSystem<zel::Device>();
  auto* g = Find<Zelvarra::Geral>(engine, "MENU");
  g->Policy();
  EXPECT_EQ(d.lastOpenedUrl, d.GameFileUrl("docs/privacy.html"));
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "docs/../../../etc/passwd", "docs/missing.html"}) {
    SCOPED_TRACE(bad);
    // Emptied for each case, so an address left from an earlier call cannot be mistaken for a new
    // one, and an empty string means nothing was opened.
    d.lastOpenedUrl.clear();
    g->urlprivacy = bad;
    g->Policy();
    EXPECT_EQ(d.lastOpenedUrl, "");
  }
}

}  // namespace
