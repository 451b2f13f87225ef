#include <gtest/gtest.h>

#include "platform/ui/UiButton.h"
#include "platform/ui/UiGroup.h"
#include "tests/platform/ui/UiFixture.h"

using namespace zel;
using zeltest::HoldButton;
using zeltest::LookArea;

namespace {

/// The ride screen in miniature: a look area over the whole screen, two hold buttons on the
/// right (throttle, brake) and one on the left (steer), all inside the controls group.
class RideControls : public zeltest::UiTest {
 protected:
  RideControls() {
    canvas = MakeCanvas();
    look = MakeFill(canvas, "Look")->AddComponent<LookArea>();
    controls = canvas->CreateChild("Controls");
    controls->AddComponent<UiRect>()->SetAnchors({0, 0}, {1, 1});
    group = controls->AddComponent<UiGroup>();
    throttle = MakeBox(controls, "Throttle", kThrottle, {200, 200})->AddComponent<HoldButton>();
    brake = MakeBox(controls, "Brake", kBrake, {200, 200})->AddComponent<HoldButton>();
    steer = MakeBox(controls, "Steer", kSteer, {200, 200})->AddComponent<HoldButton>();
  }
  static constexpr Vec2 kThrottle{1700, 200}, kBrake{1450, 200}, kSteer{200, 200}, kSky{960, 900};
  Node* canvas;
  Node* controls;
  UiGroup* group;
  LookArea* look;
  HoldButton *throttle, *brake, *steer;
};

TEST_F(RideControls, TwoFingersHoldTwoButtonsAtOnce) {
  Down(0, kThrottle);
  Down(1, kSteer);
  EXPECT_TRUE(throttle->pressed);
  EXPECT_TRUE(steer->pressed);
  Up(1, kSteer);  // lifting the steering finger leaves the throttle held
  EXPECT_TRUE(throttle->pressed);
  EXPECT_FALSE(steer->pressed);
  Up(0, kThrottle);
  EXPECT_FALSE(throttle->pressed);
  EXPECT_EQ(brake->downs, 0);
  EXPECT_EQ(look->downs, 0);  // buttons over the look area take the touch from it
}

TEST_F(RideControls, FingerSlidingOffKeepsItsButtonUntilItLifts) {
  Down(3, kThrottle);
  Move(3, kBrake);  // onto another button
  Move(3, kSky);    // onto the look area
  EXPECT_TRUE(throttle->pressed);
  EXPECT_EQ(brake->downs, 0);
  EXPECT_TRUE(look->steps.empty());
  Up(3, kBrake);  // the release goes to the button that took the press, wherever it lifts
  EXPECT_FALSE(throttle->pressed);
  EXPECT_EQ(throttle->ups, 1);
  EXPECT_EQ(brake->ups, 0);
  // The same finger id pressing again is a new press, routed afresh.
  Down(3, kBrake);
  EXPECT_TRUE(brake->pressed);
  EXPECT_FALSE(throttle->pressed);
}

TEST_F(RideControls, LookAreaDragReportsEachStep) {
  Down(0, {900, 700});
  Move(0, {930, 700});
  EXPECT_FLOAT_EQ(look->camerax, 30.0f);
  Move(0, {925, 720});
  EXPECT_FLOAT_EQ(look->camerax, -5.0f);
  Move(0, {925, 720});  // resting finger: no step, the last one stays
  EXPECT_FLOAT_EQ(look->camerax, -5.0f);
  // A throttle finger meanwhile does not disturb the drag.
  Down(1, kThrottle);
  Up(0, {940, 720});  // the lift's own movement arrives as a last step before the release
  ASSERT_EQ(look->steps.size(), 3u);
  EXPECT_EQ(look->steps[0], Vec2(30, 0));
  EXPECT_EQ(look->steps[1], Vec2(-5, 20));
  EXPECT_EQ(look->steps[2], Vec2(15, 0));
  EXPECT_FLOAT_EQ(look->camerax, 0.0f);
  EXPECT_TRUE(throttle->pressed);
}

TEST_F(RideControls, GroupThatTakesNoTouchesPassesThemOn) {
  struct Case {
    const char* what;
    bool interactable, blocks, active;
  };
  const Case cases[] = {
      {"not interactable (after a crash)", false, true, true},
      {"not blocking touches", true, false, true},
      {"hidden", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    group->interactable = c.interactable;
    group->blocksRaycasts = c.blocks;
    group->alpha = 0.0f;
    controls->SetActive(c.active);
    int looks = look->downs;
    Tap(0, kThrottle);
    EXPECT_EQ(throttle->downs, 0);
    EXPECT_EQ(look->downs, looks + 1);  // the touch reaches the look area behind
    EXPECT_EQ(ui.Raycast(kThrottle)->name, "Look");
  }
  // Given back, the controls take touches again; a transparent group still does.
  group->interactable = group->blocksRaycasts = true;
  controls->SetActive(true);
  Tap(0, kThrottle);
  EXPECT_EQ(throttle->downs, 1);
}

TEST_F(RideControls, ReleaseStillArrivesWhenTheGroupIsSwitchedOffMidPress) {
  Down(0, kThrottle);
  group->interactable = false;
  Up(0, kThrottle);
  EXPECT_FALSE(throttle->pressed);
}

TEST_F(RideControls, DestroyedWhileHeldIsNeverCalledAgain) {
  Down(0, kThrottle);
  Down(1, kSky);
  engine.Destroy(throttle->node());
  engine.Destroy(look->node());
  Move(1, {980, 900});
  Up(0, kThrottle);
  Up(1, kSky);
  Tap(0, kThrottle);  // nothing left there but the group's empty rectangle
  EXPECT_EQ(ui.Raycast(kThrottle), nullptr);
}

TEST_F(RideControls, CancelReleasesEveryHeldPointer) {
  Down(0, kThrottle);
  Down(1, kBrake);
  ui.CancelAllPointers();
  EXPECT_FALSE(throttle->pressed);
  EXPECT_FALSE(brake->pressed);
  EXPECT_FALSE(ui.IsPointerDown(0));
}

class Routing : public zeltest::UiTest {};

TEST_F(Routing, TopmostElementTakesThePointer) {
  Node* low = MakeCanvas("Low", 0);
  Node* high = MakeCanvas("High", 5);
  Node* under = MakeCanvas("AlsoLow", 0);  // same order, created later: drawn over "Low"
  auto* a = MakeBox(low, "A", {500, 500}, {300, 300})->AddComponent<HoldButton>();
  auto* b = MakeBox(low, "B", {550, 500}, {300, 300})->AddComponent<HoldButton>();  // later sibling
  auto* c = MakeBox(high, "C", {1200, 500}, {300, 300})->AddComponent<HoldButton>();
  auto* d = MakeBox(under, "D", {1250, 500}, {300, 300})->AddComponent<HoldButton>();
  auto* e = MakeBox(under, "E", {1500, 500}, {300, 300})->AddComponent<HoldButton>();
  MakeBox(low, "F", {1500, 500}, {300, 300})->AddComponent<HoldButton>();

  struct Case {
    Vec2 at;
    HoldButton* expect;
  } cases[] = {
      {{370, 500}, a},   // only A
      {{520, 500}, b},   // A and B overlap: the later sibling is on top
      {{1250, 500}, c},  // C and D: the higher sort order wins whatever the creation order
      {{1500, 500}, e},  // E and F at the same order: the later canvas is on top
  };
  for (auto& cs : cases) {
    Tap(0, cs.at);
    EXPECT_EQ(cs.expect->downs, 1) << cs.at.x;
  }
  EXPECT_EQ(d->downs, 0);
  (void)high;
}

TEST_F(Routing, PressOnAChildWithoutHandlersGoesToTheParent) {
  Node* canvas = MakeCanvas();
  Node* btn = MakeBox(canvas, "Btn", {400, 400}, {300, 120});
  auto* hold = btn->AddComponent<HoldButton>();
  Node* icon = MakeBox(btn, "Icon", {40, 60}, {60, 60});  // lies inside the button
  EXPECT_EQ(ui.Raycast({290, 400}), icon);
  Down(0, {290, 400});
  EXPECT_TRUE(hold->pressed);
  Up(0, {290, 400});
}

TEST_F(Routing, ButtonClicksOnlyWhenReleasedOverIt) {
  Node* canvas = MakeCanvas();
  Node* n = MakeBox(canvas, "Ok", {400, 400}, {300, 120});
  auto* btn = n->AddComponent<UiButton>();
  btn->targetGraphic = n->GetComponent<UiImage>();
  int clicks = 0;
  btn->onClick.Add([&] { ++clicks; });

  Tap(0, {400, 400});
  EXPECT_EQ(clicks, 1);
  Down(0, {400, 400});
  EXPECT_EQ(btn->targetGraphic->tint, btn->pressedColor);
  Up(0, {900, 900});  // slid off before lifting
  EXPECT_EQ(clicks, 1);
  Down(0, {400, 400});
  ui.InjectPointer(0, PointerPhase::Cancel, {400, 400});
  EXPECT_EQ(clicks, 1);
  btn->interactable = false;
  Tap(0, {400, 400});
  EXPECT_EQ(clicks, 1);
}

TEST_F(Routing, MouseHoverEntersAndExits) {
  Node* canvas = MakeCanvas();
  Node* n = MakeBox(canvas, "Ok", {400, 400}, {300, 120});
  auto* btn = n->AddComponent<UiButton>();
  auto* img = n->GetComponent<UiImage>();
  btn->targetGraphic = img;
  Move(kMousePointerId, {400, 400});
  EXPECT_EQ(img->tint, btn->highlightedColor);
  Tap(kMousePointerId, {400, 400});  // the mouse still hovers after a click
  EXPECT_EQ(img->tint, btn->highlightedColor);
  Move(kMousePointerId, {1000, 1000});
  EXPECT_EQ(img->tint, btn->normalColor);
  Tap(2, {400, 400});  // a finger leaves when it lifts
  EXPECT_EQ(img->tint, btn->normalColor);
}

}  // namespace
