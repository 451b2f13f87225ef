/*
 * Drives Input without a real device: a test queues events with the Inject calls, runs a frame and
 * reads the state that frame produced. Injected events stay invisible until a frame starts, so the
 * tests alternate between injecting and Step. Changes such as a key going down or a pointer ending
 * last a single frame, which is why some steps inject nothing and only check that the change has
 * cleared.
 */
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "tests/support/EngineFixture.h"

using namespace zel;

class InputTest : public zeltest::EngineTest {
 protected:
  // Bound once from the base fixture's engine, which exists before this member is initialised.
  Input& input = engine.GetSystem<Input>();
  void Step() { engine.Frame(1.0f / 60); }
};

TEST_F(InputTest, KeyIsDownForOneFrameHeldUntilReleasedThenUpForOneFrame) {
  input.InjectKey(Key::W, true);
  EXPECT_FALSE(input.GetKey(Key::W));  // injected events land at the next frame start
  Step();
  EXPECT_TRUE(input.GetKeyDown(Key::W));
  EXPECT_TRUE(input.GetKey(Key::W));
  Step();
  EXPECT_FALSE(input.GetKeyDown(Key::W));
  EXPECT_TRUE(input.GetKey(Key::W));
  // A repeated press while held is not a new press.
  input.InjectKey(Key::W, true);
  Step();
  EXPECT_FALSE(input.GetKeyDown(Key::W));
  input.InjectKey(Key::W, false);
  Step();
  EXPECT_TRUE(input.GetKeyUp(Key::W));
  EXPECT_FALSE(input.GetKey(Key::W));
  Step();
  EXPECT_FALSE(input.GetKeyUp(Key::W));
  // Out-of-range keys read as not pressed.
  EXPECT_FALSE(input.GetKey(static_cast<Key>(9999)));
}

TEST_F(InputTest, EveryFingerIsItsOwnPointerWithPhasesAndDeltas) {
  input.InjectPointer(0, TouchPhase::Began, {100, 100});
  input.InjectPointer(1, TouchPhase::Began, {500, 300});
  Step();
  ASSERT_EQ(input.Pointers().size(), 2u);
  EXPECT_EQ(input.FindPointer(0)->phase, TouchPhase::Began);
  EXPECT_EQ(input.FindPointer(1)->position, Vec2(500, 300));

  input.InjectPointer(0, TouchPhase::Moved, {110, 95});
  input.InjectPointer(0, TouchPhase::Moved, {120, 90});
  Step();
  const Pointer* p0 = input.FindPointer(0);
  EXPECT_EQ(p0->phase, TouchPhase::Moved);
  EXPECT_EQ(p0->delta, Vec2(20, -10));  // both moves of the frame add up
  EXPECT_EQ(p0->pressPosition, Vec2(100, 100));
  EXPECT_EQ(input.FindPointer(1)->phase, TouchPhase::Stationary);
  // Finger 1 sent nothing this frame, so it turns from Began to Stationary with a zero delta
  // instead of dropping out of the list.
  EXPECT_EQ(input.FindPointer(1)->delta, Vec2(0));

  input.InjectPointer(1, TouchPhase::Ended, {505, 300});
  Step();
  // An ended pointer stays listed for this one frame so that its release can be seen.
  EXPECT_EQ(input.FindPointer(1)->phase, TouchPhase::Ended);
  Step();
  EXPECT_EQ(input.FindPointer(1), nullptr);  // gone the frame after it ended
  ASSERT_NE(input.FindPointer(0), nullptr);
}

TEST_F(InputTest, MovesOfAPointerThatIsNotDownAreIgnored) {
  input.InjectPointer(3, TouchPhase::Moved, {10, 10});
  // Only Began creates a pointer; an end without one must not leave an entry behind either.
  input.InjectPointer(3, TouchPhase::Ended, {10, 10});
  Step();
  EXPECT_TRUE(input.Pointers().empty());
}

TEST_F(InputTest, GamepadHotPlugAxesAndButtons) {
  int connected = -1, disconnected = -1;
  input.onGamepadConnected.Add([&](int id) { connected = id; }, this);
  input.onGamepadDisconnected.Add([&](int id) { disconnected = id; }, this);
  input.InjectGamepadConnected(7, "Pad");
  // Queued behind the connect event of the same frame, so these values arrive only if events are
  // applied in the order they were injected.
  input.InjectGamepadAxis(7, GamepadAxis::LeftX, 0.5f);
  input.InjectGamepadAxis(7, GamepadAxis::TriggerRight, 3.0f);  // clamped
  input.InjectGamepadButton(7, GamepadButton::A, true);
  Step();
  EXPECT_EQ(connected, 7);
  ASSERT_NE(input.FirstGamepad(), nullptr);
  EXPECT_FLOAT_EQ(input.FirstGamepad()->Axis(GamepadAxis::LeftX), 0.5f);
  EXPECT_FLOAT_EQ(input.FirstGamepad()->Axis(GamepadAxis::TriggerRight), 1.0f);
  EXPECT_TRUE(input.FirstGamepad()->Down(GamepadButton::A));
  Step();
  EXPECT_FALSE(input.FirstGamepad()->Down(GamepadButton::A));
  EXPECT_TRUE(input.FirstGamepad()->Held(GamepadButton::A));
  input.InjectGamepadDisconnected(7);
  // Events for a pad that is gone are dropped.
  input.InjectGamepadButton(7, GamepadButton::B, true);
  Step();
  EXPECT_EQ(disconnected, 7);
  EXPECT_TRUE(input.Gamepads().empty());
  // The handlers capture local variables by reference and the engine outlives this function, so
  // they must be removed before it returns.
  input.onGamepadConnected.RemoveOwner(this);
  input.onGamepadDisconnected.RemoveOwner(this);
}

TEST_F(InputTest, GravitySensorReadsZeroUntilItReports) {
  EXPECT_FALSE(input.HasGravitySensor());
  // Zero alone does not tell a missing sensor from a reading; HasGravitySensor does.
  EXPECT_EQ(input.Gravity(), Vec3(0));
  input.InjectGravity({1, -9.7f, 0.5f});
  Step();
  EXPECT_TRUE(input.HasGravitySensor());
  EXPECT_FLOAT_EQ(input.Gravity().y, -9.7f);
}
