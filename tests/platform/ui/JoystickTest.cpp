/*
 * Checks the on-screen stick twice: the deflection formula on plain numbers, then a stick built
 * from nodes and driven by injected touches. The fixture's touch area starts at the screen's
 * lower-left corner with canvas scale 1, so positions inside it equal screen pixels. A press moves
 * the base under the finger, later moves are measured from that point, and the release puts base
 * and knob back.
 */
#include <gtest/gtest.h>

#include "platform/ui/VirtualJoystick.h"
#include "tests/platform/ui/UiFixture.h"

using namespace zel;

namespace {

TEST(JoystickDeflection, DeadZoneClampAndDirection) {
  struct Case {
    const char* what;
    Vec2 offset;
    float deadZone;
    Vec2 expect;
  } cases[] = {
      {"inside the dead zone", {8, 0}, 0.1f, {0, 0}},
      {"on the dead zone's edge", {0, -10}, 0.1f, {0, 0}},
      {"halfway out, rescaled from the dead zone's edge", {55, 0}, 0.1f, {0.5f, 0}},
      {"at the rim", {0, 100}, 0.1f, {0, 1}},
      {"beyond the rim: clamped to length 1", {300, 400}, 0.1f, {0.6f, 0.8f}},
      {"left and down are negative", {-30, -40}, 0.0f, {-0.3f, -0.4f}},
      {"diagonal in the dead zone: both axes zero", {5, 5}, 0.1f, {0, 0}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Vec2 d = VirtualJoystick::Deflection(c.offset, 100, c.deadZone);
    EXPECT_NEAR(d.x, c.expect.x, 1e-5f);
    EXPECT_NEAR(d.y, c.expect.y, 1e-5f);
  }
  // A radius of 0 cannot be divided by, so the result must be exactly zero, not NaN or infinity.
  EXPECT_EQ(VirtualJoystick::Deflection({50, 0}, 0, 0.1f), Vec2(0));  // degenerate base
}

class Joystick : public zeltest::UiTest {
 protected:
  Joystick() {
    Node* canvas = MakeCanvas();
    Node* area = MakeBox(canvas, "StickArea", {400, 350}, {800, 700});  // left part of the screen
    area->GetComponent<UiImage>()->color = Color(0, 0, 0, 0);         // invisible but touchable
    Node* base = MakeBox(area, "Base", {250, 250}, {200, 200});         // radius 100
    Node* knob = MakeBox(base, "Knob", {100, 100}, {80, 80});
    stick = area->AddComponent<VirtualJoystick>();
    stick->background = base->GetComponent<UiRect>();
    stick->handle = knob->GetComponent<UiRect>();
    stick->deadZone = 0.1f;
    stick->handleRange = 0.5f;
  }
  Vec2 Centre(UiRect* r) {
    Rect2D s = r->ScreenRect();
    return {s.x + s.w * 0.5f, s.y + s.h * 0.5f};
  }
  VirtualJoystick* stick;
};

TEST_F(Joystick, FloatsToTheTouchAndDeflects) {
  Down(4, {500, 400});
  EXPECT_EQ(Centre(stick->background), Vec2(500, 400));  // the base came under the finger
  EXPECT_EQ(stick->Horizontal(), 0.0f);
  Move(4, {555, 400});
  EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-5f);
  EXPECT_NEAR(stick->Vertical(), 0.0f, 1e-5f);
  Move(4, {500, 200});  // twice the radius down
  EXPECT_NEAR(stick->Vertical(), -1.0f, 1e-5f);
  // The knob stops at half the radius.
  EXPECT_NEAR(Centre(stick->handle).y, 350.0f, 1e-3f);
  // The offset from the press point is (1000, -200); clamped to length 1, its horizontal part is
  // about 0.98.
  Move(4, {1500, 200});  // slid out of the area: the finger still drives the stick
  EXPECT_GT(stick->Horizontal(), 0.9f);
  Up(4, {1500, 200});
  EXPECT_EQ(stick->Direction(), Vec2(0));
  EXPECT_EQ(Centre(stick->background), Vec2(250, 250));  // back to its place
  EXPECT_EQ(Centre(stick->handle), Vec2(250, 250));
}

TEST_F(Joystick, ASecondFingerDoesNotTakeTheStick) {
  Down(0, {300, 300});
  Move(0, {330, 300});
  float h = stick->Horizontal();
  // This point is still inside the 800 x 700 area, so the touch is refused because finger 0 holds
  // the stick, not because of where it lands.
  Down(1, {100, 600});
  Move(1, {400, 600});
  EXPECT_FLOAT_EQ(stick->Horizontal(), h);
  EXPECT_EQ(Centre(stick->background), Vec2(300, 300));
  Up(1, {400, 600});
  EXPECT_EQ(stick->pointerId(), 0);
  Up(0, {330, 300});
  // -2 means that no finger holds the stick; 0 cannot, being a real finger id.
  EXPECT_EQ(stick->pointerId(), -2);
}

TEST_F(Joystick, TouchOutsideItsAreaDoesNothing) {
  Down(0, {1500, 500});
  Move(0, {1600, 500});
  EXPECT_EQ(stick->Direction(), Vec2(0));
  EXPECT_EQ(Centre(stick->background), Vec2(250, 250));
}

}  // namespace
