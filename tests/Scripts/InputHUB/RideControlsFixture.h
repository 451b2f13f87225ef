/*
 * Gives each test a live panel and the records behind it. SetUp instantiates the layout under a
 * canvas, takes the InputHUB from its root and keeps the hub's own input and gameData pointers. A
 * test then presses or lifts at a control's path, advances frames and reads the result from those
 * same records.
 */
#pragma once
// The ride screen's control panel, built from its authored layout on a 1920 x 1080 screen
// (one canvas unit per pixel), with helpers that touch its controls like a finger would.
#include <gtest/gtest.h>

#include "Scripts/GameData/GameData.h"
#include "Scripts/GameTypes.h"
#include "Scripts/InputHUB/InputData.h"
#include "Scripts/InputHUB/InputHUB.h"
#include "platform/core/Node.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/EngineFixture.h"

namespace zeltest {

class RideControlsTest : public EngineTest {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;

  void SetUp() override {
    Zelvarra::RegisterGameTypes();
    Zelvarra::RegisterGameLoaders(engine);
    auto& device = engine.GetSystem<zel::Device>();
    device.overrideScreen = zel::Vec2(1920, 1080);
    device.overrideSafeArea = zel::Rect2D{0, 0, 1920, 1080};
    device.overrideGravity = false;
    // Same size as the device override above, so both systems agree on the screen.
    ui().SetScreen({1920, 1080});
    zel::Node* canvas = engine.CreateNode("Canvas");
    canvas->AddComponent<zel::Canvas>();
    auto n = engine.Instantiate("ui/ride_controls.json", canvas);
    ASSERT_TRUE(n) << n.error();
    panel = n.value();
    hub = panel->GetComponent<Zelvarra::InputHUB>();
    // A fatal assert leaves SetUp at once and the test body is not run, so hub is never
    // dereferenced while null.
    ASSERT_NE(hub, nullptr);
    ASSERT_EQ(Zelvarra::InputHUB::Instance, hub);
    input = hub->input;
    gameData = hub->gameData;
    ASSERT_NE(input, nullptr);
    ASSERT_NE(gameData, nullptr);
    // The shared records outlive a ride: start each test from rest.
    *input = Zelvarra::InputData{};
    // Only this field of gameData is reset; the others keep what an earlier test left.
    gameData->currentUIControl = 1;
    engine.Frame(kDt);
  }

  zel::UiSystem& ui() { return engine.GetSystem<zel::UiSystem>(); }
  zel::Input& keys() { return engine.GetSystem<zel::Input>(); }
  // The path is relative to the panel. A rect at x 100 with width 200 gives x 200.
  zel::Vec2 Centre(const std::string& path) {
    zel::Node* n = panel->Find(path);
    EXPECT_NE(n, nullptr) << path;
    auto r = n->GetComponent<zel::UiRect>()->ScreenRect();
    return {r.x + r.w / 2, r.y + r.h / 2};
  }
  void Down(const std::string& path, int finger = 0) {
    ui().InjectPointer(finger, zel::PointerPhase::Down, Centre(path));
  }
  void Up(const std::string& path, int finger = 0) { ui().InjectPointer(finger, zel::PointerPhase::Up, Centre(path)); }
  void Frame() { engine.Frame(kDt); }

  zel::Node* panel = nullptr;
  Zelvarra::InputHUB* hub = nullptr;
  Zelvarra::InputData* input = nullptr;
  Zelvarra::GameData* gameData = nullptr;
};

}  // namespace zeltest
