// The input hub on the authored ride controls: fingers on the hold buttons, the joystick and
// the look area, keys and a virtual gamepad through the bindings table, all merged into the
// shared input record.
#include <cmath>

#include "Scripts/Cameras/CameraManager.h"
#include "Scripts/InputHUB/DesktopInput.h"
#include "Scripts/InputHUB/InputBindings.h"
#include "Scripts/InputHUB/InputHUB.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Log.h"
#include "tests/Scripts/InputHUB/RideControlsFixture.h"

namespace zeltest {
namespace {

using zel::GamepadAxis;
using zel::GamepadButton;
using zel::Key;

class InputHUBTest : public RideControlsTest {};

TEST_F(InputHUBTest, ThrottleBrakeAndWheelieButtonsMerge) {
  struct Case {
    int scheme;
    bool throttle, brake, wheelie;
    float wantThrottle;
    bool wantWheelie;
  };
  const Case cases[] = {
      {1, true, false, false, 1, false},
      {1, false, true, false, -1, false},
      {1, true, true, false, 0, false},   // together they cancel: the bike engine-brakes
      {1, false, false, true, 1, true},   // the wheelie button also opens the throttle
      {1, true, false, true, 1, true},    // clamped, not 2
      {1, false, true, true, 0, true},
      {0, false, false, true, 1, false},  // scheme 0 asks for a wheelie with the stick only
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "scheme " << c.scheme << " t" << c.throttle << " b" << c.brake << " w"
                                    << c.wheelie);
    gameData->currentUIControl = c.scheme;
    int finger = 0;
    if (c.throttle) Down("Throttle", finger++);
    if (c.brake) Down("Brake", finger++);
    if (c.wheelie) Down("Wheelie", finger++);
    Frame();
    EXPECT_EQ(input->throttle, c.wantThrottle);
    EXPECT_EQ(input->wheelie, c.wantWheelie);
    finger = 0;
    if (c.throttle) Up("Throttle", finger++);
    if (c.brake) Up("Brake", finger++);
    if (c.wheelie) Up("Wheelie", finger++);
    Frame();
    EXPECT_EQ(input->throttle, 0.0f);  // releasing drops both
    EXPECT_FALSE(input->wheelie);
  }
}

TEST_F(InputHUBTest, StickPulledDownAsksForAWheelieOnlyInSchemeZero) {
  const zel::Vec2 press{600, 500};
  struct Case {
    int scheme;
    float pullPx;  // below the press point; the base radius is 150
    bool want;
  };
  const Case cases[] = {
      {0, 300, true},   // full deflection
      {0, 110, false},  // about 0.7 after the dead zone's rescale: not past it
      {0, 140, true},
      {1, 300, false},  // the arrow scheme uses the wheelie button
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "scheme " << c.scheme << " pull " << c.pullPx);
    gameData->currentUIControl = c.scheme;
    ui().InjectPointer(0, zel::PointerPhase::Down, press);
    ui().InjectPointer(0, zel::PointerPhase::Move, press - zel::Vec2(0, c.pullPx));
    Frame();
    EXPECT_EQ(input->wheelie, c.want);
    EXPECT_EQ(input->throttle, 0.0f);  // the vertical axis never gives throttle
    ui().InjectPointer(0, zel::PointerPhase::Up, press - zel::Vec2(0, c.pullPx));
    Frame();
    EXPECT_FALSE(input->wheelie);
  }
}

TEST_F(InputHUBTest, SteeringSmoothsTowardTheArrowsWithTheBikesWeight) {
  // Both arrows: the target is 0 and the record stays there.
  Down("ArrowL", 0);
  Down("ArrowR", 1);
  engine.Simulate(0.5f, kDt);
  EXPECT_EQ(input->steering, 0.0f);
  Up("ArrowL", 0);

  // Right alone: a damped approach whose pace follows the bike's weight.
  auto steeringAfter = [&](Zelvarra::ZelController* bike) {
    hub->player_bike = bike;
    input->steering = 0;
    hub->steervel = 0;
    engine.Simulate(0.3f, kDt);
    return input->steering;
  };
  const float light = steeringAfter(nullptr);  // no bike yet: 0.3 s
  EXPECT_GT(light, 0.45f);
  EXPECT_LT(light, 0.75f);
  zel::Node* bikeNode = engine.CreateNode("Bike");
  auto* heavy = bikeNode->AddComponent<Zelvarra::ZelController>();
  heavy->weight = 250;
  const float slow = steeringAfter(heavy);
  EXPECT_LT(slow, light - 0.1f);
  engine.Simulate(3.0f, kDt);
  EXPECT_NEAR(input->steering, 1.0f, 1e-4f);
  Up("ArrowR", 1);
  engine.Simulate(3.0f, kDt);
  EXPECT_NEAR(input->steering, 0.0f, 1e-4f);

  struct Row {
    float weight, tau;
  };
  for (Row r : {Row{0, 0.3f}, Row{60, 0.3f}, Row{160, 0.3789f}, Row{250, 0.45f}, Row{900, 0.45f}})
    EXPECT_NEAR(Zelvarra::InputHUB::SteerSmoothTime(r.weight), r.tau, 1e-4f) << r.weight;
}

TEST_F(InputHUBTest, TiltSchemeAddsTheGravityTermAndSaturates) {
  constexpr float g = 9.80665f;
  // The accelerometer reads the push against gravity: tilting the right edge down reads -x.
  struct Case {
    float readingX, term;
  };
  for (Case c : {Case{-0.5f * g, 1}, Case{-0.8f * g, 1}, Case{-0.25f * g, 0.5f}, Case{0.5f * g, -1},
                 Case{0, 0}})
    EXPECT_NEAR(Zelvarra::InputHUB::TiltTerm({c.readingX, g, 0}), c.term, 1e-5f) << c.readingX;

  // Without a sensor there is no tilt term at all, whatever the scheme.
  gameData->currentUIControl = 2;
  engine.Simulate(0.5f, kDt);
  EXPECT_EQ(input->steering, 0.0f);

  keys().InjectGravity({-0.25f * g, 0.97f * g, 0});
  gameData->currentUIControl = 1;  // the arrow scheme ignores the tilt
  engine.Simulate(0.5f, kDt);
  EXPECT_EQ(input->steering, 0.0f);
  gameData->currentUIControl = 2;
  engine.Simulate(3.0f, kDt);
  EXPECT_NEAR(input->steering, 0.5f, 1e-3f);
  Down("ArrowR");  // 0.5 + 1 is clamped to full lock
  engine.Simulate(3.0f, kDt);
  EXPECT_NEAR(input->steering, 1.0f, 1e-3f);
}

TEST_F(InputHUBTest, RevTappedForOneFrameRisesAndFallsAtTheSameRate) {
  Down("Rev");
  Frame();
  EXPECT_NEAR(input->revving, 1.0f / 6.0f, 1e-5f);
  Up("Rev");
  Frame();
  EXPECT_NEAR(input->revving, 0.0f, 1e-6f);
  Down("Rev");
  engine.Simulate(0.2f, kDt);
  EXPECT_EQ(input->revving, 1.0f);
}

TEST_F(InputHUBTest, ResetInputsThenAHeldButtonComesBackNextFrame) {
  Down("Throttle", 0);
  Down("ArrowR", 1);
  Down("Rev", 2);
  engine.Simulate(0.5f, kDt);
  input->camerax = 7;
  input->doTrick = true;
  hub->ResetInputs();
  EXPECT_EQ(input->throttle, 0.0f);
  EXPECT_EQ(input->steering, 0.0f);
  EXPECT_EQ(input->revving, 0.0f);
  EXPECT_TRUE(input->doTrick);  // the one-shots and the look are left alone
  EXPECT_EQ(input->camerax, 7.0f);
  const float vel = hub->steervel;
  EXPECT_GT(vel, 0.0f);
  Frame();
  EXPECT_EQ(input->throttle, 1.0f);
  EXPECT_GT(input->steering, 0.0f);
  EXPECT_GT(input->revving, 0.0f);
}

TEST_F(InputHUBTest, LookAreaDragReachesTheRecordReversed) {
  ui().InjectPointer(3, zel::PointerPhase::Down, {960, 900});
  ui().InjectPointer(3, zel::PointerPhase::Move, {1000, 900});
  Frame();
  EXPECT_EQ(input->camerax, -40.0f);
  Frame();  // the finger rests: nothing turns
  EXPECT_EQ(input->camerax, 0.0f);
  ui().InjectPointer(3, zel::PointerPhase::Up, {1000, 900});
  Frame();
  EXPECT_EQ(input->camerax, 0.0f);
}

TEST_F(InputHUBTest, AKeyAndAFingerOnOneButtonAreOnePress) {
  for (bool keyFirst : {true, false}) {
    SCOPED_TRACE(keyFirst ? "key lifted first" : "finger lifted first");
    keys().InjectKey(Key::W, true);
    Down("Throttle");
    Frame();
    EXPECT_EQ(input->throttle, 1.0f);
    if (keyFirst)
      keys().InjectKey(Key::W, false);
    else
      Up("Throttle");
    Frame();
    EXPECT_EQ(input->throttle, 1.0f);  // the other one still holds it
    if (keyFirst)
      Up("Throttle");
    else
      keys().InjectKey(Key::W, false);
    Frame();
    EXPECT_EQ(input->throttle, 0.0f);
  }
}

TEST_F(InputHUBTest, KeysWorkEveryHeldControl) {
  struct Case {
    Key key;
    float throttle;
    bool wheelie;
    int steerSign;
    bool revs;
  };
  const Case cases[] = {
      {Key::Up, 1, false, 0, false},    {Key::S, -1, false, 0, false},   {Key::Space, 1, true, 0, false},
      {Key::Left, 0, false, -1, false}, {Key::D, 0, false, 1, false},    {Key::LeftShift, 0, false, 0, true},
  };
  // Every scheme: with the joystick scheme Space used to open only the throttle, so a keyboard
  // player could not wheelie at all.
  for (int scheme : {0, 1, 2}) {
    gameData->currentUIControl = scheme;
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "scheme " << scheme << " key " << static_cast<int>(c.key));
      keys().InjectKey(c.key, true);
      engine.Simulate(0.2f, kDt);
      EXPECT_EQ(input->throttle, c.throttle);
      EXPECT_EQ(input->wheelie, c.wheelie);
      EXPECT_EQ(input->steering > 0.1f ? 1 : input->steering < -0.1f ? -1 : 0, c.steerSign);
      EXPECT_EQ(input->revving > 0.5f, c.revs);
      keys().InjectKey(c.key, false);
      engine.Simulate(2.0f, kDt);
    }
  }
}

TEST_F(InputHUBTest, GamepadTriggersStickAndButtons) {
  keys().InjectGamepadConnected(7);
  keys().InjectGamepadAxis(7, GamepadAxis::TriggerRight, 0.8f);
  Frame();
  EXPECT_EQ(input->throttle, 1.0f);
  keys().InjectGamepadAxis(7, GamepadAxis::TriggerLeft, 0.5f);
  Frame();
  EXPECT_EQ(input->throttle, 0.0f);
  keys().InjectGamepadAxis(7, GamepadAxis::TriggerRight, 0.1f);  // below the threshold
  Frame();
  EXPECT_EQ(input->throttle, -1.0f);
  keys().InjectGamepadAxis(7, GamepadAxis::TriggerLeft, 0.0f);

  keys().InjectGamepadAxis(7, GamepadAxis::LeftX, 0.15f);  // inside the dead zone
  engine.Simulate(1.0f, kDt);
  EXPECT_EQ(input->steering, 0.0f);
  keys().InjectGamepadAxis(7, GamepadAxis::LeftX, -1.0f);
  engine.Simulate(2.0f, kDt);
  EXPECT_NEAR(input->steering, -1.0f, 1e-3f);
  keys().InjectGamepadAxis(7, GamepadAxis::LeftX, 0.0f);

  // The left stick is a joystick: pulled down it asks for a wheelie in scheme 0.
  gameData->currentUIControl = 0;
  keys().InjectGamepadAxis(7, GamepadAxis::LeftY, -1.0f);
  Frame();
  EXPECT_TRUE(input->wheelie);
  keys().InjectGamepadAxis(7, GamepadAxis::LeftY, 0.0f);
  for (int scheme : {0, 1, 2}) {
    SCOPED_TRACE(testing::Message() << "pad A in scheme " << scheme);
    gameData->currentUIControl = scheme;
    keys().InjectGamepadButton(7, GamepadButton::A, true);
    Frame();
    EXPECT_TRUE(input->wheelie);
    EXPECT_EQ(input->throttle, 1.0f);
    if (scheme < 2) {
      keys().InjectGamepadButton(7, GamepadButton::A, false);
      Frame();
      EXPECT_FALSE(input->wheelie);
    }
  }

  // A pad unplugged mid-press lets go of everything it held.
  keys().InjectGamepadDisconnected(7);
  Frame();
  EXPECT_FALSE(input->wheelie);
  EXPECT_EQ(input->throttle, 0.0f);
}

TEST_F(InputHUBTest, OneShotBindingsAndButtons) {
  keys().InjectKey(Key::E, true);
  Frame();
  EXPECT_TRUE(input->changeRidingPosition);
  EXPECT_FALSE(input->doTrick);
  input->changeRidingPosition = false;  // the rider takes it
  Frame();                              // held, not pressed again
  EXPECT_FALSE(input->changeRidingPosition);
  keys().InjectKey(Key::E, false);

  keys().InjectGamepadConnected(1);
  keys().InjectGamepadButton(1, GamepadButton::X, true);
  Frame();
  EXPECT_TRUE(input->doTrick);
  input->doTrick = false;

  // The on-screen buttons ask the same of the hub.
  for (const char* name : {"SitStand", "Trick"}) {
    Down(name);
    Up(name);
  }
  EXPECT_TRUE(input->changeRidingPosition);
  EXPECT_TRUE(input->doTrick);

  int pauses = 0;
  engine.GetSystem<Zelvarra::DesktopInput>().onPause.Add([&] { ++pauses; }, this);
  keys().InjectKey(Key::P, true);
  Frame();
  Frame();
  EXPECT_EQ(pauses, 1);
}

TEST(InputBindings, NamesResolveAndUnknownOnesFailTheLoad) {
  struct Row {
    const char* name;
    Key key;
  };
  for (Row r : {Row{"W", Key::W}, Row{"A", Key::A}, Row{"Space", Key::Space}, Row{"F12", Key::F12},
                Row{"0", Key::Num0}, Row{"7", Key::Num7}, Row{"LeftShift", Key::LeftShift}, Row{"w", Key::None},
                Row{"F13", Key::None}, Row{"F", Key::F}, Row{"Fx", Key::None}, Row{"", Key::None}})
    EXPECT_EQ(Zelvarra::KeyFromName(r.name), r.key) << r.name;

  Zelvarra::InputBindings b;
  b.throttle.keys = {"Up"};
  ASSERT_TRUE(b.Resolve());
  ASSERT_EQ(b.throttle.keyCodes.size(), 1u);
  b.throttle.keys = {"W"};
  b.view.buttons = {"Triangle"};
  auto r = b.Resolve();
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("view"), std::string::npos);
  EXPECT_NE(r.error().find("Triangle"), std::string::npos);
  EXPECT_EQ(b.throttle.keyCodes[0], Key::Up);  // a bad edit keeps the last good table

  zel::Engine engine;
  engine.assets().roots.insert(engine.assets().roots.begin(), ZEL_TEST_ASSET_DIR);
  Zelvarra::RegisterGameLoaders(engine);
  auto bad = engine.assets().Load<Zelvarra::InputBindings>("input/bad_bindings.json");
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().find("bad_bindings.json"), std::string::npos);
  EXPECT_NE(bad.error().find("Sapce"), std::string::npos);
}

}  // namespace
}  // namespace zeltest
