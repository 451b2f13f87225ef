// The painter in the menu's showroom (settings store in memory): the swatches follow the shown bike
// as it is browsed, the showroom bike paints and registers itself although its behaviours are off,
// keys reach the swatches and the picker and come back with one focus frame on the screen, browsing
// with the picker out leaves the next bike's paint alone, the paint picked for a bike is what the
// ride's bike wears, and the garage's focus starts on the player's first action.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <optional>
#include <string>

#include "Scripts/GameData/GameData.h"
#include "Scripts/GameTypes.h"
#include "Scripts/Garage/Garage.h"
#include "Scripts/Multiplayer/New/LocalServer.h"
#include "Scripts/Multiplayer/New/NetPlayer.h"
#include "Scripts/PaintNSpray/BikePaint.h"
#include "Scripts/PaintNSpray/BikePainter.h"
#include "Scripts/PaintNSpray/ColorData.h"
#include "Scripts/UI/Geral.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/device/Device.h"
#include "platform/device/MemorySettingsStore.h"
#include "platform/device/Settings.h"
#include "platform/input/Input.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/ColorPicker.h"
#include "platform/ui/UiNavigation.h"
#include "platform/ui/UiSelectable.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/GameScenesFixture.h"

namespace zeltest {
namespace {

namespace fs = std::filesystem;
using Zelvarra::BikePaint;
using Zelvarra::BikePainter;
using Zelvarra::ColorData;
using Zelvarra::Garage;

class GaragePaintTest : public GameScenesTest {
 protected:
  void SetUp() override {
    GameScenesTest::SetUp();
    dir = fs::temp_directory_path() / ("zel_garage_paint_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    engine.GetSystem<zel::Device>().overrideDataPath = dir.string();
    engine.GetSystem<zel::Settings>().Use(std::make_unique<zel::MemorySettingsStore>());
    store().SetInt("adconsent", 1);  // adverts answered on an earlier run
    ASSERT_TRUE(engine.scenes().LoadSceneNow("MENU"));
    Frames(12);  // the garage's 0.1 s wait, then the showroom bike starts
    g = Find<Garage>(engine, "MENU");
    ASSERT_NE(g, nullptr);
    g->OpenSelection();
    Frames(2);
    painter = g->painter.get();
    ASSERT_NE(painter, nullptr);
    picker = painter->colorPicker.get();
    ASSERT_NE(picker, nullptr);
    keys = g->selectionKeys;
    ASSERT_NE(keys, nullptr);
  }
  void TearDown() override { fs::remove_all(dir); }

  zel::SettingsStore& store() { return engine.GetSystem<zel::Settings>().store(); }
  BikePaint* Shown() {
    zel::Node* bike = g->bikeInstance.get();
    return bike ? bike->GetComponent<BikePaint>() : nullptr;
  }
  zel::UiImage* Swatch(int k) { return painter->previews[static_cast<size_t>(k)].get(); }
  static bool HolderShown(zel::UiImage* swatch) { return swatch->node()->parent()->ActiveSelf(); }
  std::optional<ColorData> StoredOf(const BikePaint* bike) {
    return ColorData::FromJson(store().GetString(bike->StoreKey(), ""));
  }
  zel::UiNavigation* PickerKeys() { return painter->colorPickerRT->node()->GetComponent<zel::UiNavigation>(); }
  /// The names of the live controls of the menu that show the focus frame.
  std::string FramesShown() {
    std::string out;
    for (zel::Node* r : engine.scenes().GetScene("MENU")->RootNodes())
      for (zel::UiSelectable* s : r->GetComponentsInChildren<zel::UiSelectable>())
        if (s->IsLive() && s->IsFocused()) out += (out.empty() ? "" : " ") + s->node()->name;
    return out;
  }
  std::string FocusedName() { return keys->focused() ? keys->focused()->node()->name : "none"; }

  fs::path dir;
  Garage* g = nullptr;
  BikePainter* painter = nullptr;
  zel::ColorPicker* picker = nullptr;
  zel::UiNavigation* keys = nullptr;
};

// The whole list forward and one step back over the start: each bike's own paint on its swatches
// (its stored text where it has one), the slots it does not offer hidden.
TEST_F(GaragePaintTest, TheSwatchesFollowTheBrowsedBike) {
  EXPECT_EQ(painter, BikePainter::instance);
  EXPECT_EQ(painter->node(), g->node());
  // Bike 3 was painted on an earlier visit.
  const ColorData painted{{0.1f, 0.2f, 0.3f, 1}, {0.4f, 0.5f, 0.6f, 1}, {0.7f, 0.8f, 0.9f, 1}};
  store().SetString("cascavel250x_colordata", painted.ToJson());
  const int count = static_cast<int>(g->garage->bikes.size());
  for (int step = 0; step <= count + 1; ++step) {
    if (step > 0) {
      if (step <= count)
        g->MostrarProxima();
      else
        g->MostrarAnterior();
      Frames(1);
    }
    SCOPED_TRACE("bike " + std::to_string(g->currentBike));
    BikePaint* bike = Shown();
    ASSERT_NE(bike, nullptr);
    // The showroom model: riding switched off, yet its paint loaded, applied and registered.
    EXPECT_FALSE(bike->node()->GetComponent<Zelvarra::ZelController>()->enabled());
    EXPECT_EQ(painter->currentBike.get(), bike);
    ASSERT_NE(bike->Palette(), nullptr);
    ASSERT_FALSE(bike->parts.empty());
    const zel::MaterialPropertyBlock* block =
        bike->parts[0].mesh->EffectiveBlock(static_cast<size_t>(bike->parts[0].index[0]));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetTexture("_MainTex"), bike->Palette());
    const bool isPainted = g->currentBike == 3;
    const zel::Color expected[3] = {isPainted ? painted.c0 : bike->default0, isPainted ? painted.c1 : bike->default1,
                                    isPainted ? painted.c2 : bike->default2};
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(Swatch(k)->color, expected[k]) << "slot " << k;
      EXPECT_EQ(HolderShown(Swatch(k)), bike->Offers(k)) << "slot " << k;
    }
    if (g->currentBike == 0) {
      EXPECT_FALSE(bike->p2) << "bike 0 is the one without a third slot";
      EXPECT_FALSE(HolderShown(Swatch(2)));
    }
  }
  EXPECT_EQ(g->currentBike, count - 1);
}

TEST_F(GaragePaintTest, BrowsingWithThePickerOutLeavesTheNextBikeAlone) {
  BikePaint* first = Shown();
  ASSERT_NE(first, nullptr);
  painter->EditColor(0);
  picker->SetColor(zel::Color(1, 0, 0, 1));
  Frames(20);
  ASSERT_TRUE(painter->PickerShown());
  // The mouse can reach the arrows while the picker is out.
  g->MostrarProxima();
  Frames(1);
  BikePaint* next = Shown();
  ASSERT_NE(next, nullptr);
  ASSERT_NE(next, first);
  EXPECT_FALSE(painter->PickerShown());
  EXPECT_EQ(next->c0, next->default0);
  EXPECT_FALSE(store().HasKey(next->StoreKey())) << "the next bike was painted with the old slot";
  EXPECT_EQ(Swatch(0)->color, next->default0);
  EXPECT_TRUE(store().HasKey("pardal125_colordata"));
  Frames(20);
  EXPECT_FALSE(painter->colorPickerRT->node()->ActiveSelf()) << "the picker was not put away";
  // Back on the first bike: still the red it was given.
  g->MostrarAnterior();
  Frames(1);
  EXPECT_EQ(Shown()->c0, zel::Color(1, 0, 0, 1));
  EXPECT_EQ(Swatch(0)->color, zel::Color(1, 0, 0, 1));
}

TEST_F(GaragePaintTest, KeysReachTheSwatchesAndThePickerAndComeBack) {
  ASSERT_TRUE(keys->HasKeys());
  Press(zel::Key::Right);  // another bike: the select control shows, with the focus
  ASSERT_EQ(g->currentBike, 1);
  ASSERT_NE(keys->focused(), nullptr);
  ASSERT_EQ(keys->focused()->node()->name, "Select");
  // Up from it climbs the swatch column: reset, then the slots from the bottom.
  std::string path;
  for (int i = 0; i < 6 && keys->focused()->node()->name != "Slot0"; ++i) {
    Press(zel::Key::Up);
    ASSERT_NE(keys->focused(), nullptr);
    path += " " + keys->focused()->node()->name;
  }
  EXPECT_EQ(path, " Reset Slot2 Slot1 Slot0");
  ASSERT_NE(keys->focused(), nullptr);
  ASSERT_EQ(keys->focused()->node()->name, "Slot0");
  Press(zel::Key::Return);
  ASSERT_TRUE(painter->PickerShown());
  Frames(20);
  zel::UiNavigation* pickerKeys = PickerKeys();
  ASSERT_NE(pickerKeys, nullptr);
  EXPECT_TRUE(pickerKeys->HasKeys());
  EXPECT_EQ(pickerKeys->focused(), picker);
  EXPECT_EQ(FramesShown(), "Picker") << "the swatch behind the picker shows its focus too";
  // The arrows are the picker's now, not the showroom's.
  Press(zel::Key::Return);
  ASSERT_TRUE(picker->AdjustingByKeys());
  const int shown = g->currentBike;
  const zel::Hsv start = picker->CurrentHsv();
  Press(zel::Key::Right);
  Press(zel::Key::Down);
  EXPECT_EQ(g->currentBike, shown);
  EXPECT_NEAR(picker->CurrentHsv().v, std::max(0.0f, start.v - picker->keyStep), 1e-5f);
  auto stored = StoredOf(Shown());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->c0, Shown()->c0);
  Press(zel::Key::Escape);  // ends the adjustment
  EXPECT_FALSE(picker->AdjustingByKeys());
  EXPECT_TRUE(painter->PickerShown());
  Press(zel::Key::Escape);  // the picker's Done
  EXPECT_FALSE(painter->PickerShown());
  EXPECT_FALSE(store().HasPendingChanges());
  Frames(20);
  EXPECT_TRUE(keys->HasKeys());
  EXPECT_EQ(FramesShown(), "Slot0") << "the swatch did not get its focus back";
  Press(zel::Key::Right);
  EXPECT_EQ(g->currentBike, shown + 1) << "the showroom did not get its keys back";
}

// Entering shows the stored bike, so the select control is hidden: the focus starts on the browse
// control, never on Back, and every way of pressing it shows the next bike, whose select control
// then takes the focus; choosing it gives the focus back to the browse control.
TEST_F(GaragePaintTest, TheFirstPressInTheGarageShowsTheNextBike) {
  auto& in = engine.GetSystem<zel::Input>();
  in.InjectGamepadConnected(3);
  auto& ui = engine.GetSystem<zel::UiSystem>();
  struct Case {
    const char* how;
    std::function<void()> press;
  };
  const Case cases[] = {
      {"Right", [&] { Press(zel::Key::Right); }},
      {"Enter", [&] { Press(zel::Key::Return); }},
      {"d-pad right", [&] {
         in.InjectGamepadButton(3, zel::GamepadButton::DpadRight, true);
         Frames(1);
         in.InjectGamepadButton(3, zel::GamepadButton::DpadRight, false);
         Frames(1);
       }},
      {"A", [&] {
         in.InjectGamepadButton(3, zel::GamepadButton::A, true);
         Frames(1);
         in.InjectGamepadButton(3, zel::GamepadButton::A, false);
         Frames(1);
       }},
      {"mouse on the arrow", [&] {
         const zel::Rect2D r = g->browseButton->ScreenRect();
         const zel::Vec2 at{r.x + r.w / 2, r.y + r.h / 2};
         ui.InjectPointer(zel::kMousePointerId, zel::PointerPhase::Down, at);
         Frames(1);
         ui.InjectPointer(zel::kMousePointerId, zel::PointerPhase::Up, at);
         Frames(1);
       }},
  };
  ASSERT_NE(g->browseButton, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // A fresh visit from the main menu.
    g->LeaveSelection();
    store().SetInt("bikeindex", 0);
    Frames(2);
    g->OpenSelection();
    Frames(2);
    ASSERT_EQ(g->currentBike, 0);
    EXPECT_FALSE(g->selectButton->ActiveSelf());
    EXPECT_EQ(FocusedName(), "Next");
    EXPECT_EQ(FramesShown(), "Next");
    c.press();
    EXPECT_EQ(g->currentBike, 1);
    EXPECT_EQ(store().GetInt("bikeindex", -1), 0) << "nothing chosen yet";
    EXPECT_TRUE(g->selectButton->ActiveSelf());
    EXPECT_EQ(FocusedName(), "Select");
    EXPECT_EQ(FramesShown(), "Select");
  }
  Press(zel::Key::Return);  // chooses the shown bike
  EXPECT_EQ(store().GetInt("bikeindex", -1), 1);
  EXPECT_FALSE(g->selectButton->ActiveSelf());
  EXPECT_EQ(FocusedName(), "Next");
  Press(zel::Key::Return);
  EXPECT_EQ(g->currentBike, 2);
}

// Painted in the showroom, chosen, and ridden: the ride's bike wears the picked colour.
TEST_F(GaragePaintTest, ThePaintPickedInTheShowroomIsWhatTheRideWears) {
  while (g->currentBike != 3) g->MostrarProxima();
  Frames(1);
  BikePaint* bike = Shown();
  ASSERT_NE(bike, nullptr);
  painter->EditColor(1);
  picker->SetColor(zel::Color(0, 0.5f, 1, 0.4f));
  const zel::Color picked(0, 0.5f, 1, 1);
  auto stored = StoredOf(bike);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->c1, picked);
  EXPECT_EQ(stored->c0, bike->default0);
  EXPECT_FALSE(store().HasKey("pardal125_colordata"));
  g->ChooseShown();
  g->LeaveSelection();
  EXPECT_EQ(store().GetInt("bikeindex", -1), 3);

  auto* geral = Find<Zelvarra::Geral>(engine, "MENU");
  ASSERT_NE(geral, nullptr);
  geral->gameData->currentMap = 0;
  geral->IrParaCena("LOADING");
  Zelvarra::NetPlayer* ride = nullptr;
  for (int i = 0; i < 1200; ++i, Frames(1)) {
    ride = Zelvarra::LocalServer::LocalPlayer(engine);
    if (ride && ride->moto && !engine.scenes().GetScene("LOADING")) break;
  }
  ASSERT_TRUE(ride && ride->moto);
  auto* ridden = ride->moto->node()->GetComponent<BikePaint>();
  ASSERT_NE(ridden, nullptr);
  EXPECT_EQ(ridden->bikeID, "cascavel250x");
  ASSERT_NE(ridden->Palette(), nullptr);
  const zel::Color row1 = ridden->Palette()->GetPixel(0, 1);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(row1[c], picked[c], 0.5f / 255.0f + 1e-6f) << "channel " << c;
}

}  // namespace
}  // namespace zeltest
