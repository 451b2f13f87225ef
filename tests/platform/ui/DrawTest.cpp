/*
 * Checks the geometry behind interface drawing: partial fills, word wrapping, and the quads that a
 * tree of nodes turns into. The fill and wrap tests call free functions directly. The Drawing
 * tests build boxes on a canvas, call BuildDrawList into a fresh list and read quads by index, so
 * they rely on parents coming before their children. Boxes are placed by their centre in canvas
 * units with y up, while quads are in screen pixels with y down.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/UiButton.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiText.h"
#include "tests/platform/ui/UiFixture.h"

using namespace zel;

namespace {

TEST(Fill, LinearFillFromEitherEnd) {
  // A quarter of the 200 width is 50. Origin 0 starts at the left edge, x 10; origin 1 ends at the
  // right edge, so it starts at 10 + 200 - 50 = 160.
  const Rect2D r{10, 20, 200, 100};
  struct Case {
    FillMethod method;
    float amount;
    int origin;
    Rect2D expect;
  } cases[] = {
      {FillMethod::Horizontal, 0.25f, 0, {10, 20, 50, 100}},
      {FillMethod::Horizontal, 0.25f, 1, {160, 20, 50, 100}},
      {FillMethod::Vertical, 0.5f, 0, {10, 20, 200, 50}},
      {FillMethod::Vertical, 0.5f, 1, {10, 70, 200, 50}},
      {FillMethod::Horizontal, 3.0f, 0, {10, 20, 200, 100}},  // clamped
      {FillMethod::Horizontal, -1.0f, 0, {10, 20, 0, 100}},
  };
  for (auto& c : cases) {
    Rect2D f = LinearFillRect(r, c.method, c.amount, c.origin);
    EXPECT_FLOAT_EQ(f.x, c.expect.x);
    EXPECT_FLOAT_EQ(f.y, c.expect.y);
    EXPECT_FLOAT_EQ(f.w, c.expect.w);
    EXPECT_FLOAT_EQ(f.h, c.expect.h);
  }
}

TEST(Fill, RadialFillCoversItsShareClockwiseFromTheTop) {
  const Rect2D r{0, 0, 100, 100};
  // Sums the strips one by one, so overlapping strips would be counted twice and push the share
  // too high.
  auto area = [](const std::vector<Rect2D>& strips) {
    float a = 0;
    for (auto& s : strips) a += s.w * s.h;
    return a;
  };
  auto covers = [](const std::vector<Rect2D>& strips, Vec2 p) {
    for (auto& s : strips)
      if (s.Contains(p)) return true;
    return false;
  };
  for (float f : {0.1f, 0.25f, 0.5f, 0.6f, 0.9f}) {
    auto strips = RadialFillStrips(r, f, 0, 64);
    // The full square is 10000 units, which makes the quotient the filled share. Rectangular
    // strips only approximate a slanted edge, hence the 2 % tolerance.
    EXPECT_NEAR(area(strips) / 10000.0f, f, 0.02f) << f;
  }
  auto quarter = RadialFillStrips(r, 0.25f, 0, 64);
  EXPECT_TRUE(covers(quarter, {80, 80}));   // upper right
  EXPECT_FALSE(covers(quarter, {20, 80}));  // upper left comes last
  EXPECT_FALSE(covers(quarter, {80, 20}));
  // Origin 1 turns the other way, so the first quarter is now the upper left.
  auto ccw = RadialFillStrips(r, 0.25f, 1, 64);
  EXPECT_TRUE(covers(ccw, {20, 80}));
  EXPECT_FALSE(covers(ccw, {80, 80}));
  // Clockwise, three quarters take the upper right, lower right and lower left, leaving only the
  // upper left empty.
  auto threeQuarters = RadialFillStrips(r, 0.75f, 0, 64);
  EXPECT_TRUE(covers(threeQuarters, {20, 20}));  // lower left
  EXPECT_FALSE(covers(threeQuarters, {20, 80}));
  // The ends of the range are special: nothing at 0 gives no strips, and a full circle is one
  // rectangle.
  EXPECT_TRUE(RadialFillStrips(r, 0.0f, 0).empty());
  EXPECT_EQ(RadialFillStrips(r, 1.0f, 0).size(), 1u);
}

TEST(TextWrap, BreaksBetweenWordsAndAtNewlines) {
  // Ten units a character makes widths easy to follow. The whole phrase is 19 characters, 190
  // units, and fits in 200. At 100, "Toque no" takes 80 and the next word would pass the limit. At
  // 50, "Toque" fits exactly.
  auto mono = [](std::string_view s) { return 10.0f * static_cast<float>(s.size()); };
  struct Case {
    const char* text;
    float width;
    std::vector<std::string> lines;
  } cases[] = {
      {"Toque no personagem", 200, {"Toque no personagem"}},
      {"Toque no personagem", 100, {"Toque no", "personagem"}},
      {"Toque no personagem", 50, {"Toque", "no", "personagem"}},  // a long word keeps its own line
      {"um\ndois tres", 0, {"um", "dois tres"}},                   // no width: only newlines break
      {"um\n\ndois", 100, {"um", "", "dois"}},
      {"", 100, {""}},
  };
  for (auto& c : cases) EXPECT_EQ(WrapText(c.text, c.width, mono), c.lines) << c.text;
}

class Drawing : public zeltest::UiTest {};

TEST_F(Drawing, GroupsFadeTheirSubtreeAndOrderIsBackToFront) {
  ui.SetScreen({960, 540});  // scale 0.5
  Node* canvas = MakeCanvas();
  Node* panel = MakeBox(canvas, "Panel", {200, 200}, {200, 100});
  panel->GetComponent<UiImage>()->color = Color(1, 0, 0, 1);
  panel->AddComponent<UiGroup>()->alpha = 0.5f;
  Node* inner = MakeBox(panel, "Inner", {100, 50}, {100, 50});
  inner->AddComponent<UiGroup>()->alpha = 0.5f;
  auto* bar = inner->GetComponent<UiImage>();
  bar->fillMethod = FillMethod::Horizontal;
  bar->fillAmount = 0.5f;
  // The bar is 50 by 25 px on screen and the 40 units become 20 px, so the radius is cut to half
  // the height, 12.5 px.
  bar->cornerRadius = 40;  // more than the bar's half height: capped

  DrawList2D list;
  ui.BuildDrawList(list);
  ASSERT_EQ(list.quads().size(), 2u);
  const Quad2D& p = list.quads()[0];
  EXPECT_FLOAT_EQ(p.color.a, 0.5f);
  // y-up canvas (100..150 px from the bottom) to the draw list's y-down pixels.
  EXPECT_FLOAT_EQ(p.rect.x, 50);
  // The panel spans 150 to 250 units up the canvas, which is 75 to 125 px at half scale. Its top
  // edge, 125 px up, becomes the rectangle's y.
  EXPECT_FLOAT_EQ(p.rect.y, 540 - 125);
  EXPECT_FLOAT_EQ(p.rect.w, 100);
  EXPECT_FLOAT_EQ(p.rect.h, 50);
  const Quad2D& b = list.quads()[1];
  EXPECT_FLOAT_EQ(b.color.a, 0.25f);  // nested opacities multiply
  EXPECT_FLOAT_EQ(b.rect.w, 25);      // half of 50 px
  EXPECT_FLOAT_EQ(b.cornerRadius, 12.5f);

  // The inner group still has its own opacity of 0.5, but a parent at zero removes the whole
  // subtree from the list.
  panel->GetComponent<UiGroup>()->alpha = 0;  // invisible: nothing drawn below
  DrawList2D none;
  ui.BuildDrawList(none);
  EXPECT_TRUE(none.quads().empty());
}

TEST_F(Drawing, TheFocusedControlIsFramedOverItsGraphics) {
  Node* canvas = MakeCanvas();
  Node* b = MakeBox(canvas, "Button", {960, 540}, {300, 100});
  auto* button = b->AddComponent<UiButton>();
  MakeBox(b, "Icon", {0, 0}, {50, 50});
  DrawList2D plain;
  ui.BuildDrawList(plain);
  ASSERT_EQ(plain.quads().size(), 2u);

  button->SetFocused(true);
  DrawList2D focused;
  ui.BuildDrawList(focused);
  ASSERT_EQ(focused.quads().size(), 6u);  // the frame's four sides come after the icon
  Rect2D box = plain.quads()[0].rect, frame = focused.quads()[2].rect;
  // Grows the first side into the bounding box of all four, so the check does not depend on the
  // order in which the sides are drawn.
  for (size_t i = 3; i < 6; ++i) {
    const Rect2D& r = focused.quads()[i].rect;
    const float x0 = std::min(frame.x, r.x), y0 = std::min(frame.y, r.y);
    frame = {x0, y0, std::max(frame.x + frame.w, r.x + r.w) - x0, std::max(frame.y + frame.h, r.y + r.h) - y0};
  }
  // Just outside the button, all round, and it does not cover the button itself.
  EXPECT_LT(frame.x, box.x);
  EXPECT_LT(frame.y, box.y);
  EXPECT_GT(frame.x + frame.w, box.x + box.w);
  EXPECT_GT(frame.y + frame.h, box.y + box.h);
  // The point is the button's centre. The bounding box contains it, but no single side may, which
  // shows that the frame is hollow.
  for (size_t i = 2; i < 6; ++i) EXPECT_FALSE(focused.quads()[i].rect.Contains({960, 540}));

  button->SetFocused(false);
  DrawList2D after;
  ui.BuildDrawList(after);
  EXPECT_EQ(after.quads().size(), 2u);
}

TEST_F(Drawing, AGroupsFloorLiftsAFaintParentButHidesWithIt) {
  Node* canvas = MakeCanvas();
  Node* panel = MakeBox(canvas, "Controls", {200, 200}, {200, 100});
  auto* controls = panel->AddComponent<UiGroup>();
  Node* glyph = MakeBox(panel, "Icon", {100, 50}, {100, 50});
  auto* icon = glyph->AddComponent<UiGroup>();
  icon->minAlpha = 0.7f;
  struct Case {
    const char* what;
    float controls, iconAlpha;
    float panel, glyph;  // drawn opacities; -1: not drawn
  };
  // The glyph draws at the product of both opacities, raised to its floor of 0.7: 0.3 × 1 = 0.3
  // and 0.9 × 0.5 = 0.45 both become 0.7, while 1 × 1 stays at 1. The floor does not bring the
  // glyph back when the controls are at zero.
  const Case cases[] = {
      {"faint controls: the glyph at its floor", 0.3f, 1.0f, 0.3f, 0.7f},
      {"opaque controls: the glyph above its floor", 1.0f, 1.0f, 1.0f, 1.0f},
      {"the glyph's own fade applies before the floor", 0.9f, 0.5f, 0.9f, 0.7f},
      {"controls hidden: the glyph with them", 0.0f, 1.0f, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    controls->alpha = c.controls;
    icon->alpha = c.iconAlpha;
    DrawList2D list;
    ui.BuildDrawList(list);
    if (c.panel < 0) {
      EXPECT_TRUE(list.quads().empty());
      continue;
    }
    ASSERT_EQ(list.quads().size(), 2u);
    EXPECT_FLOAT_EQ(list.quads()[0].color.a, c.panel);
    EXPECT_FLOAT_EQ(list.quads()[1].color.a, c.glyph);
  }
}

TEST_F(Drawing, TextIsLaidOutInItsBox) {
  // Without a font there are no glyph quads to compare, so the test is skipped, not failed.
  if (!ui.font()) GTEST_SKIP() << "no interface font on this machine";
  Node* canvas = MakeCanvas();
  Node* n = MakeBox(canvas, "Label", {960, 540}, {600, 200}, false);
  auto* t = n->AddComponent<UiText>();
  t->text = "VELOCIDADE";
  t->fontSize = 40;
  DrawList2D centred;
  ui.BuildDrawList(centred);
  ASSERT_FALSE(centred.quads().empty());
  t->alignment = TextAnchor::UpperLeft;
  DrawList2D left;
  ui.BuildDrawList(left);
  // Equal counts mean that alignment only moves the glyphs, so the first quad of each list can be
  // compared as the same letter.
  ASSERT_EQ(left.quads().size(), centred.quads().size());
  const Rect2D& c0 = centred.quads()[0].rect;
  const Rect2D& l0 = left.quads()[0].rect;
  EXPECT_LT(l0.x, c0.x);  // moved to the box's left edge...
  // The box is 600 by 200 around (960, 540), so its left edge is at 660 and its top at 440. One
  // pixel of slack is allowed on each.
  EXPECT_GE(l0.x, 660 - 1.0f);
  EXPECT_LT(l0.y, c0.y);  // ...and up to its top (y down in the list)
  EXPECT_GE(l0.y, 440 - 1.0f);
  for (auto& q : left.quads()) EXPECT_TRUE(q.text);
}

}  // namespace
