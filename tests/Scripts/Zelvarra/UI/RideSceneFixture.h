#pragma once
// The ride scene ("GAME") beside the flat test map on a 1920 x 1080 screen, with the local bike
// created by the local networked player (a private game), and helpers that tap the screen like a finger.
#include <gtest/gtest.h>

#include <string>

#include "Scripts/GameTypes.h"
#include "Scripts/InputHUB/InputHUB.h"
#include "Scripts/Multiplayer/New/LocalServer.h"
#include "Scripts/Multiplayer/New/NetPlayer.h"
#include "Scripts/Multiplayer/New/RideSceneTypes.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "Scripts/Zelvarra/UI/FallManager.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/EngineFixture.h"

namespace zeltest {

class RideSceneTest : public EngineTest {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;

  void SetUp() override {
    LoadRide();
    if (HasFatalFailure()) return;
    Frames(3);
    local = server->netplayer;
    ASSERT_NE(local.get(), nullptr) << "the local player registered itself";
    bike = local->moto;
    fm = Zelvarra::FallManager::Instance;
    ASSERT_NE(bike, nullptr);
    ASSERT_NE(fm, nullptr);
    ASSERT_NE(fm->fallUI, nullptr);
    ASSERT_NE(fm->controlsUI, nullptr);
    ASSERT_NE(fm->count, nullptr);
    ASSERT_NE(fm->resetButton, nullptr);
    ASSERT_NE(fm->restartButton, nullptr);
  }
  /// The two scenes loaded and the network game's start found; no frame run yet.
  void LoadRide() {
    Zelvarra::RegisterGameTypes();
    Zelvarra::RegisterRideSceneTypes();
    Zelvarra::RegisterGameLoaders(engine);
    auto& device = engine.GetSystem<zel::Device>();
    device.overrideScreen = zel::Vec2(1920, 1080);
    device.overrideSafeArea = zel::Rect2D{0, 0, 1920, 1080};
    device.overrideGravity = false;
    device.overrideInternet = true;
    ui().SetScreen({1920, 1080});
    // Adverts answered before: no consent form over the ride.
    engine.GetSystem<zel::Settings>().store().SetInt("adconsent", 1);
    BeforeLoad();
    auto game = engine.scenes().LoadSceneNow("GAME");
    ASSERT_TRUE(game) << game.error();
    auto map = engine.scenes().LoadSceneNow("MAP_TEST", zel::LoadMode::Additive);
    ASSERT_TRUE(map) << map.error();
    engine.scenes().SetActiveScene(map.value());
    const auto roots = game.value()->RootNodes();
    ASSERT_FALSE(roots.empty());
    server = roots.front()->GetComponent<Zelvarra::LocalServer>();
    ASSERT_NE(server, nullptr) << "on the ride scene's first root object";
  }

  /// Runs with the loaders registered, before the scenes load (device answers, edited assets).
  virtual void BeforeLoad() {}
  zel::UiSystem& ui() { return engine.GetSystem<zel::UiSystem>(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kDt);
  }
  bool FallScreenShown() const { return fm->fallUI->ActiveInHierarchy(); }
  /// Crashes the bike and rides frames until the fall screen shows (at most 7 s).
  void CrashAndWait() {
    bike->CrashBike();
    ASSERT_TRUE(bike->crashed);
    for (int i = 0; i < 7 * 60 && !FallScreenShown(); ++i) Frames(1);
    ASSERT_TRUE(FallScreenShown());
  }
  /// A finger down and up on the centre of a control.
  void Tap(const zel::Component* control) {
    auto r = control->node()->GetComponent<zel::UiRect>()->ScreenRect();
    const zel::Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
    ui().InjectPointer(0, zel::PointerPhase::Down, c);
    Frames(1);
    ui().InjectPointer(0, zel::PointerPhase::Up, c);
    Frames(1);
  }
  /// Lets a started reset finish (the bike is frozen for about two frames).
  void SettleReset() { Frames(5); }

  Zelvarra::LocalServer* server = nullptr;
  zel::Weak<Zelvarra::NetPlayer> local;
  Zelvarra::ZelController* bike = nullptr;
  Zelvarra::FallManager* fm = nullptr;
};

}  // namespace zeltest
