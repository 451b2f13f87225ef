/*
 * Injects touches, text and keys into the input system and checks what the interface controls make
 * of them. An injected event has no effect on a control until Frame() steps the engine, so each
 * test injects, runs a frame and then looks at the result. Several events may be queued for one
 * frame, and their order matters.
 */
#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiInputField.h"
#include "tests/platform/ui/UiFixture.h"

using namespace zel;
using zeltest::HoldButton;
using zeltest::LookArea;

namespace {

// The input system's per-frame pointers and keys reach the interface at the next frame start.
class FromInput : public zeltest::UiTest {
 protected:
  FromInput() : input(engine.GetSystem<Input>()) {
    canvas = MakeCanvas();
    // Made before the button, so the button lies above it and takes presses at (1700, 200), while
    // presses elsewhere fall through to the look area.
    look = MakeFill(canvas, "Look")->AddComponent<LookArea>();
    hold = MakeBox(canvas, "Throttle", {1700, 200}, {200, 200})->AddComponent<HoldButton>();
  }
  void Frame() { engine.Frame(1.0f / 60.0f); }
  Input& input;
  Node* canvas;
  LookArea* look;
  HoldButton* hold;
};

TEST_F(FromInput, FingersHoldAndDragAcrossFrames) {
  input.InjectPointer(0, TouchPhase::Began, {1700, 200});
  input.InjectPointer(1, TouchPhase::Began, {900, 600});
  Frame();
  EXPECT_TRUE(hold->pressed);
  input.InjectPointer(1, TouchPhase::Moved, {910, 600});
  input.InjectPointer(1, TouchPhase::Moved, {925, 600});  // two moves in one frame: one step
  Frame();
  Frame();  // resting finger: no step
  ASSERT_EQ(look->steps.size(), 1u);
  // Measured from the press at x 900 to the last position, 925, so the two moves of 10 and 15 add
  // up.
  EXPECT_EQ(look->steps[0], Vec2(25, 0));
  input.InjectPointer(0, TouchPhase::Ended, {1000, 900});  // lifted far from the button
  Frame();
  // The release goes to the control that the finger pressed, not to what lies under it now. The
  // look area's count of presses stays at 1, from the other finger.
  EXPECT_FALSE(hold->pressed);
  EXPECT_EQ(look->downs, 1);
  input.InjectPointer(1, TouchPhase::Cancelled, {925, 600});
  Frame();
  EXPECT_FALSE(ui.IsPointerDown(1));
}

TEST_F(FromInput, ATapWithinOneFrameStillPressesAndReleases) {
  auto* ok = MakeBox(canvas, "Ok", {400, 400}, {300, 120})->AddComponent<UiButton>();
  int clicks = 0;
  ok->onClick.Add([&] { ++clicks; });
  input.InjectPointer(2, TouchPhase::Began, {400, 400});
  // Both phases are queued before the frame runs. Keeping only the latest one would lose the
  // press, and with it the click.
  input.InjectPointer(2, TouchPhase::Ended, {400, 400});
  Frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(ui.IsPointerDown(2));
}

TEST_F(FromInput, TypingGoesToTheFocusedField) {
  Node* n = MakeBox(canvas, "Name", {500, 500}, {400, 80});
  auto* field = n->AddComponent<UiInputField>();
  std::string ended;
  field->onEndEdit.Add([&](const std::string& s) { ended = s; });
  // This text must be dropped, not saved for later: it would otherwise turn up in the final
  // result.
  input.InjectText("lost");  // nothing focused yet
  input.InjectPointer(0, TouchPhase::Began, {500, 500});
  input.InjectPointer(0, TouchPhase::Ended, {500, 500});
  Frame();
  ASSERT_TRUE(field->isFocused());
  input.InjectText("Lia");
  Frame();
  // Removes the last letter of "Lia". Return then ends the edit, which reports "Li" and gives up
  // the focus.
  input.InjectKey(Key::Backspace, true);
  Frame();
  input.InjectKey(Key::Backspace, false);
  input.InjectKey(Key::Return, true);
  Frame();
  EXPECT_EQ(ended, "Li");
  EXPECT_FALSE(field->isFocused());
}

TEST_F(FromInput, ScreenFollowsTheDevice) {
  auto& dev = engine.GetSystem<Device>();
  dev.overrideScreen = Vec2(2340, 1080);
  dev.overrideDpi = 400.0f;
  dev.overrideSafeArea = Rect2D{90, 0, 2160, 1080};
  // The interface picks up the overridden screen size, density and safe area when the frame runs,
  // with no call to SetScreen here.
  Frame();
  EXPECT_EQ(ui.screenSize(), Vec2(2340, 1080));
  EXPECT_EQ(ui.dpi(), 400.0f);
  EXPECT_EQ(ui.safeArea().x, 90.0f);
  dev.overrideSafeArea = Rect2D{0, 0, 2340, 1080};  // turned round: the notch moved off
  Frame();
  EXPECT_EQ(ui.safeArea().x, 0.0f);
}

}  // namespace
