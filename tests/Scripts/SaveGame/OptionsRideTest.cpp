// The options in the ride: the pause menu opens with its button, the pause key and Esc while the
// ride goes on; the options screen's toggles switch the scheme's controls and the shadows at
// once; the opacity shows only on resume; the pause menu's reset; a damaged store on disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Scripts/Configuracao/VegetationControl.h"
#include "Scripts/UI/Opcoes.h"
#include "Scripts/UI/OpcoesAplicar.h"
#include "platform/core/Log.h"
#include "platform/device/MemorySettingsStore.h"
#include "platform/device/SqliteSettingsStore.h"
#include "platform/device/Settings.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiToggle.h"
#include "tests/Scripts/Zelvarra/UI/RideSceneFixture.h"

namespace zeltest {
namespace {

class OptionsRideTest : public RideSceneTest {
 protected:
  void SetUp() override {
    auto s = std::make_unique<zel::MemorySettingsStore>();
    store = s.get();
    engine.GetSystem<zel::Settings>().Use(std::move(s));
    RideSceneTest::SetUp();
    if (HasFatalFailure()) return;
    for (zel::Node* root : engine.scenes().GetScene("GAME")->RootNodes())
      if (auto* a = root->GetComponent<Zelvarra::OpcoesAplicar>()) app = a;
    ASSERT_NE(app, nullptr);
    opcoes = app->opcoes;
    ASSERT_NE(opcoes, nullptr);
    gd = bike->gamedata;
  }
  zel::Node* Ui(const std::string& path) {
    zel::Node* n = app->node()->Find(path);
    EXPECT_NE(n, nullptr) << path;
    return n;
  }
  bool Shown(const std::string& path) { return Ui(path)->ActiveInHierarchy(); }
  void OpenOptions() {
    Tap(app->pauseButton);
    ASSERT_TRUE(app->Paused());
    Tap(app->optionsButton);
    ASSERT_TRUE(opcoes->node()->ActiveInHierarchy());
  }
  void Key(zel::Key k) {
    auto& in = engine.GetSystem<zel::Input>();
    in.InjectKey(k, true);
    Frames(1);
    in.InjectKey(k, false);
    Frames(1);
  }
  zel::QualitySettings& Quality() { return engine.GetSystem<zel::RenderSystem>().quality; }

  zel::MemorySettingsStore* store = nullptr;
  Zelvarra::OpcoesAplicar* app = nullptr;
  Zelvarra::Opcoes* opcoes = nullptr;
  Zelvarra::GameData* gd = nullptr;
};

TEST_F(OptionsRideTest, SchemeTogglesShowJoystickOrArrowsOrNeither) {
  // No touch screen here: the record starts on the arrow buttons, shadows on.
  EXPECT_FALSE(Shown("Safe/Controls/Joystick"));
  EXPECT_TRUE(Shown("Safe/Controls/ArrowL"));
  EXPECT_TRUE(Shown("Safe/Controls/Wheelie"));
  OpenOptions();
  EXPECT_TRUE(opcoes->toggleSetas->isOn);
  struct Case {
    Zelvarra::Opcoes* o;
    zel::UiToggle* toggle;
    int scheme;
    bool joystick, arrows, wheelie;
  };
  for (const Case& c : {Case{opcoes, opcoes->toggleJoystick, 0, true, false, false},
                        Case{opcoes, opcoes->toggleAcelerometro, 2, false, false, true},
                        Case{opcoes, opcoes->toggleSetas, 1, false, true, true}}) {
    SCOPED_TRACE(c.scheme);
    Tap(c.toggle);
    EXPECT_EQ(gd->currentUIControl, c.scheme);
    EXPECT_EQ(Ui("Safe/Controls/Joystick")->ActiveSelf(), c.joystick);
    EXPECT_EQ(Ui("Safe/Controls/ArrowL")->ActiveSelf(), c.arrows);
    EXPECT_EQ(Ui("Safe/Controls/ArrowR")->ActiveSelf(), c.arrows);
    EXPECT_EQ(Ui("Safe/Controls/Wheelie")->ActiveSelf(), c.wheelie);
    EXPECT_EQ(store->GetString("dados"),
              "{\"motoAtual\":0,\"controleSelecionado\":" + std::to_string(c.scheme) + ",\"sombra\":0}");
    // One choice on at a time, as the screen shows it.
    EXPECT_EQ(opcoes->toggleJoystick->isOn, c.scheme == 0);
    EXPECT_EQ(opcoes->toggleSetas->isOn, c.scheme == 1);
    EXPECT_EQ(opcoes->toggleAcelerometro->isOn, c.scheme == 2);
  }
}

TEST_F(OptionsRideTest, ShadowsOffAtOnceInTheRideAndStoredInTheRecord) {
  EXPECT_TRUE(Quality().shadows);
  EXPECT_EQ(Quality().shadowDistance, Zelvarra::OpcoesAplicar::kShadowDistance);
  OpenOptions();
  const int scheme = gd->currentUIControl;
  // The toggle's click itself switches the shadows, before any further frame.
  auto r = opcoes->toggleSombraOff->node()->GetComponent<zel::UiRect>()->ScreenRect();
  const zel::Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
  ui().InjectPointer(0, zel::PointerPhase::Down, c);
  Frames(1);
  ui().InjectPointer(0, zel::PointerPhase::Up, c);
  Frames(1);
  EXPECT_FALSE(Quality().shadows);
  EXPECT_EQ(Quality().shadowDistance, 0.0f);
  EXPECT_EQ(std::get<std::string>(store->persisted().at("dados")),
            "{\"motoAtual\":0,\"controleSelecionado\":" + std::to_string(scheme) + ",\"sombra\":1}");
  EXPECT_TRUE(opcoes->toggleSombraOff->isOn);
  EXPECT_FALSE(opcoes->toggleSombraOn->isOn);
  Tap(opcoes->toggleSombraOn);
  EXPECT_TRUE(Quality().shadows);
  EXPECT_EQ(Quality().shadowDistance, 12.0f);
}

TEST_F(OptionsRideTest, OpacityChangesNothingOnScreenUntilResume) {
  auto* controls = app->controlsCG;
  EXPECT_FLOAT_EQ(controls->alpha, 0.3f);
  OpenOptions();
  EXPECT_EQ(controls->alpha, 0.0f);
  EXPECT_FALSE(controls->interactable);
  EXPECT_FLOAT_EQ(app->opacityUI->value, 0.3f);
  app->opacityUI->SetValue(0.8f);  // as a drag would
  Frames(2);
  EXPECT_EQ(controls->alpha, 0.0f);
  EXPECT_FLOAT_EQ(std::get<float>(store->persisted().at("uiopacity")), 0.8f);
  Tap(opcoes->closeButton);
  EXPECT_FALSE(opcoes->node()->ActiveInHierarchy());
  EXPECT_TRUE(Shown("PauseMenu/Panel"));
  Tap(app->resumeButton);
  EXPECT_FALSE(app->Paused());
  EXPECT_FLOAT_EQ(controls->alpha, 0.8f);
  EXPECT_TRUE(controls->interactable);
  // The fall screen gives the controls back at the stored opacity too.
  CrashAndWait();
  Tap(fm->resetButton);
  SettleReset();
  EXPECT_FLOAT_EQ(controls->alpha, 0.8f);
}

TEST_F(OptionsRideTest, PauseKeyAndEscOpenAndCloseTheMenuWhileTheRideGoesOn) {
  auto& in = engine.GetSystem<zel::Input>();
  EXPECT_FALSE(in.escapeQuits);  // Esc belongs to the pause menu in the ride
  for (zel::Key k : {zel::Key::Escape, zel::Key::P}) {
    SCOPED_TRACE(static_cast<int>(k));
    Key(k);
    ASSERT_TRUE(app->Paused());
    // The ride goes on behind the menu: time runs and the throttle key still drives the bike.
    const double t0 = engine.time.time;
    const zel::Vec3 p0 = bike->node()->Position();
    in.InjectKey(zel::Key::Up, true);
    Frames(60);
    in.InjectKey(zel::Key::Up, false);
    EXPECT_NEAR(engine.time.time - t0, 1.0, 0.02);
    EXPECT_GT(glm::distance(bike->node()->Position(), p0), 0.5f);
    Key(k);
    EXPECT_FALSE(app->Paused());
  }
  // Back to the menu is offered with the others.
  EXPECT_TRUE(app->menuButton->node()->ActiveSelf());
}

TEST_F(OptionsRideTest, PauseMenuResetPutsTheBikeOnTheNearestPoint) {
  bike->node()->SetPosition({390, 0.6f, 15});
  Frames(1);
  Tap(app->pauseButton);
  Tap(app->resetButton);
  SettleReset();
  EXPECT_FALSE(app->Paused());
  EXPECT_LT(glm::distance(bike->node()->Position(), zel::Vec3(400, 0.05f, 0)), 0.3f);
  EXPECT_EQ(fm->fallcount, 8);  // an upright bike's reset costs no heart
  // A crashed bike: the fall screen's reset, for a heart; resuming alone keeps the controls hidden.
  CrashAndWait();
  Tap(app->pauseButton);
  Tap(app->resumeButton);
  EXPECT_EQ(app->controlsCG->alpha, 0.0f);
  EXPECT_FALSE(app->controlsCG->interactable);
  Tap(app->pauseButton);
  Tap(app->resetButton);
  SettleReset();
  EXPECT_FALSE(bike->crashed);
  EXPECT_EQ(fm->fallcount, 7);
  EXPECT_FALSE(FallScreenShown());
  EXPECT_TRUE(app->controlsCG->interactable);
}

TEST_F(OptionsRideTest, VegetationSliderStoresTheLevel) {
  OpenOptions();
  auto* slider = Zelvarra::VegetationControl::instance->vegUI;
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->value, 2.0f);
  int raised = 0;
  Zelvarra::VegetationControl::instance->onVegetationChanged.Add([&] { ++raised; });
  slider->SetValue(0.0f);
  EXPECT_EQ(std::get<int>(store->persisted().at("vegetation")), 0);
  EXPECT_EQ(raised, 1);
}

// A ride on a store file that is not a database: the file is moved aside and the ride runs.
class DamagedStoreRideTest : public RideSceneTest {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("zel_ride_store_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "settings.db") << "uiopacity=0.9\nnot a database at all\n";
    engine.GetSystem<zel::Device>().overrideDataPath = dir.string();
    RideSceneTest::SetUp();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

TEST_F(DamagedStoreRideTest, RideStartsWithDefaultsAndAFreshStore) {
  EXPECT_FLOAT_EQ(fm->controlsUI->alpha, 0.3f);
  int moved = 0;
  for (auto& e : std::filesystem::directory_iterator(dir))
    moved += e.path().filename().string().rfind("settings.db.corrupt-", 0) == 0;
  EXPECT_EQ(moved, 1);
  Frames(30);
  EXPECT_FALSE(bike->crashed);
  // The name went into the fresh file.
  engine.GetSystem<zel::Settings>().Use(nullptr);
  auto fresh = zel::SqliteSettingsStore::Open((dir / "settings.db").string());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetString("playername").rfind("player_", 0), 0u);
}

}  // namespace
}  // namespace zeltest
