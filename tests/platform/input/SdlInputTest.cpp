// The SDL side of Input: real events pushed into SDL's queue, read at the frame start.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"

using namespace zel;

// Builds an engine with `headless` off and a hidden 200 x 100 window. The helpers push events
// carrying that window's id, and Step lets Input read them.
class SdlInputTest : public ::testing::Test {
 protected:
  static EngineSettings Windowed() {
    // The last argument 0 keeps a driver already set in the environment. It has to be set before
    // SDL starts video, hence the call from the constructor's initialiser.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    EngineSettings s;
    s.headless = false;
    return s;
  }
  SdlInputTest() : engine(Windowed()) {}
  void SetUp() override {
    // The hidden test window never has focus, and SDL drops pad input of unfocused apps.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // A skip here leaves `window` and `input` null and the test body does not run, but TearDown
    // still does, so it checks the window.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
    window = SDL_CreateWindow("input", 0, 0, 200, 100, SDL_WINDOW_HIDDEN);
    if (!window) GTEST_SKIP() << SDL_GetError();
    input = &engine.GetSystem<Input>();
    engine.Frame(1.0f / 60);  // drain start-up events
  }
  void TearDown() override {
    if (window) SDL_DestroyWindow(window);
  }
  // `x` and `y` are fractions of the window from its top left corner, as SDL reports touches, not
  // pixels.
  void Finger(Uint32 type, SDL_FingerID f, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = f;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&e);
  }
  void KeyEvent(Uint32 type, SDL_Scancode sc, int repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = sc;
    e.key.repeat = static_cast<Uint8>(repeat);
    e.key.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&e);
  }
  void Step() { engine.Frame(1.0f / 60); }
  Engine engine;
  Input* input = nullptr;
  SDL_Window* window = nullptr;
};

TEST_F(SdlInputTest, FingersGetTheLowestFreeIdAndBottomLeftPixels) {
  Finger(SDL_FINGERDOWN, 1001, 0.25f, 0.25f);
  Finger(SDL_FINGERDOWN, 1002, 0.5f, 0.5f);
  Step();
  ASSERT_EQ(input->Pointers().size(), 2u);
  const Pointer* a = input->FindPointer(0);
  ASSERT_NE(a, nullptr);
  EXPECT_FLOAT_EQ(a->position.x, 50);
  EXPECT_FLOAT_EQ(a->position.y, 75);  // 25 % from the top of a 100 px window
  ASSERT_NE(input->FindPointer(1), nullptr);
  Finger(SDL_FINGERUP, 1001, 0.25f, 0.25f);
  Step();
  // The first Step shows the finger as ended; the second removes it, which frees id 0 for the next
  // finger.
  Step();
  Finger(SDL_FINGERDOWN, 1003, 0.9f, 0.1f);  // takes id 0 again; finger 1002 keeps id 1
  Finger(SDL_FINGERMOTION, 1002, 0.6f, 0.5f);
  Step();
  EXPECT_EQ(input->FindPointer(0)->phase, TouchPhase::Began);
  // 0.9 of the 200 px width.
  EXPECT_FLOAT_EQ(input->FindPointer(0)->position.x, 180);
  // From 0.5 to 0.6 of 200 px, that is from 100 to 120.
  EXPECT_FLOAT_EQ(input->FindPointer(1)->delta.x, 20);
  EXPECT_EQ(input->FindPointer(kMousePointer), nullptr);  // touches are not the mouse
}

TEST_F(SdlInputTest, KeyRepeatsAreNotPressesAndLosingFocusReleasesEverything) {
  KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_UP);
  Step();
  EXPECT_TRUE(input->GetKeyDown(Key::Up));
  KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_UP, 1);
  Step();
  EXPECT_FALSE(input->GetKeyDown(Key::Up));
  EXPECT_TRUE(input->GetKey(Key::Up));
  Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
  Step();
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  e.window.windowID = SDL_GetWindowID(window);
  SDL_PushEvent(&e);
  Step();
  EXPECT_FALSE(input->GetKey(Key::Up));
  EXPECT_TRUE(input->GetKeyUp(Key::Up));
  ASSERT_NE(input->FindPointer(0), nullptr);
  // Lost focus cancels the finger rather than ending it, so the interruption can be told from a
  // real lift.
  EXPECT_EQ(input->FindPointer(0)->phase, TouchPhase::Cancelled);
  // The finger's later lift is for a pointer that is gone: ignored.
  Finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
  Step();
  EXPECT_TRUE(input->Pointers().empty());
}

TEST_F(SdlInputTest, VirtualGamepadHotPlugsAndReportsSticksWithYUp) {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << SDL_GetError();
  int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                         SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  Step();
  ASSERT_EQ(input->Gamepads().size(), 1u);
  int id = input->Gamepads()[0].id;
  // SDL finds only opened joysticks by instance id, so a result also shows that Input opened the
  // pad and uses SDL's instance id as its own.
  SDL_Joystick* js = SDL_JoystickFromInstanceID(id);
  ASSERT_NE(js, nullptr);
  // SDL counts stick Y as positive downwards while Input reports up as positive, so -32767 must
  // read as about 1.
  SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTY, -32767);  // stick pushed up
  SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_A, 1);
  Step();
  Step();
  const Gamepad* pad = input->FirstGamepad();
  ASSERT_NE(pad, nullptr);
  EXPECT_NEAR(pad->Axis(GamepadAxis::LeftY), 1.0f, 1e-3f);
  // Two frames have passed since the press was set, so Held is checked; Down could already have
  // cleared.
  EXPECT_TRUE(pad->Held(GamepadButton::A));
  // Takes the device index that attaching returned, not the instance id in `id`.
  SDL_JoystickDetachVirtual(device);
  Step();
  EXPECT_TRUE(input->Gamepads().empty());
}
