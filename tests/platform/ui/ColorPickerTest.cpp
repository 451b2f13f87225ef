#include <gtest/gtest.h>

#include "platform/ui/ColorPicker.h"
#include "tests/platform/ui/UiFixture.h"

using namespace zel;

namespace {

TEST(Hsv, ConvertsBothWays) {
  struct Case {
    Color rgb;
    Hsv hsv;
  } cases[] = {
      {{1, 0, 0, 1}, {0, 1, 1}},           // red
      {{0, 1, 0, 1}, {1 / 3.0f, 1, 1}},    // green
      {{0, 0, 1, 1}, {2 / 3.0f, 1, 1}},    // blue
      {{1, 0, 1, 1}, {5 / 6.0f, 1, 1}},    // magenta: hue wraps past blue
      {{0.5f, 0.25f, 0.25f, 1}, {0, 0.5f, 0.5f}},
      {{0.2f, 0.2f, 0.2f, 1}, {0, 0, 0.2f}},  // grey: no hue, no saturation
  };
  for (auto& c : cases) {
    Hsv h = RgbToHsv(c.rgb);
    EXPECT_NEAR(h.h, c.hsv.h, 1e-5f) << c.rgb.r << "," << c.rgb.g << "," << c.rgb.b;
    EXPECT_NEAR(h.s, c.hsv.s, 1e-5f);
    EXPECT_NEAR(h.v, c.hsv.v, 1e-5f);
    Color back = HsvToRgb(c.hsv, 0.5f);
    EXPECT_NEAR(back.r, c.rgb.r, 1e-5f);
    EXPECT_NEAR(back.g, c.rgb.g, 1e-5f);
    EXPECT_NEAR(back.b, c.rgb.b, 1e-5f);
    EXPECT_EQ(back.a, 0.5f);
  }
}

class Picker : public zeltest::UiTest {
 protected:
  Picker() {
    Node* canvas = MakeCanvas();
    Node* root = MakeBox(canvas, "Picker", {600, 500}, {700, 500});  // x 250..950, y 250..750
    Node* sv = MakeBox(root, "SatVal", {200, 250}, {400, 400});              // x 250..650, y 300..700
    sv->AddComponent<UiSatValGradient>();
    Node* hue = MakeBox(root, "Hue", {550, 250}, {60, 400});                 // x 770..830, y 300..700
    Node* svKnob = MakeBox(sv, "Knob", {0, 0}, {30, 30});
    Node* hueKnob = MakeBox(hue, "Knob", {30, 0}, {70, 10});
    Node* preview = MakeBox(root, "Preview", {650, 450}, {60, 60});
    picker = root->AddComponent<ColorPicker>();
    picker->svArea = sv->GetComponent<UiRect>();
    picker->hueArea = hue->GetComponent<UiRect>();
    picker->svHandle = svKnob->GetComponent<UiRect>();
    picker->hueHandle = hueKnob->GetComponent<UiRect>();
    picker->preview = preview->GetComponent<UiImage>();
    picker->onColorChanged.Add([this](Color c) { heard.push_back(c); });
    picker->onEditEnded.Add([this](Color c) { ended.push_back(c); });
  }
  ColorPicker* picker;
  std::vector<Color> heard;
  std::vector<Color> ended;
};

// The end of a drag is when a colour is kept for good: once per drag, with the last colour, also
// when the press is cancelled; never for setting the colour or a press beside the areas.
TEST_F(Picker, ADragEndsOnceWhenItsPointerLifts) {
  picker->SetColor(Color(0, 0, 1, 1));
  Down(0, {900, 720});  // the picker's panel, beside both areas
  Up(0, {900, 720});
  EXPECT_TRUE(ended.empty());
  Down(0, {450, 500});
  Move(0, {500, 550});
  EXPECT_TRUE(ended.empty());
  Up(0, {520, 560});
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0], heard.back());
  Down(0, {800, 400});
  ui.CancelAllPointers();
  EXPECT_EQ(ended.size(), 2u);
}

TEST_F(Picker, SettingTheColourNotifiesWithIt) {
  Color paint(0.2f, 0.4f, 0.8f, 0.7f);
  picker->SetColor(paint);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], paint);  // exactly what was set, alpha included
  EXPECT_EQ(picker->preview->color, paint);
  Hsv h = picker->CurrentHsv();
  EXPECT_FLOAT_EQ(picker->svHandle->anchorMin.x, h.s);
  EXPECT_FLOAT_EQ(picker->svHandle->anchorMin.y, h.v);
  EXPECT_NEAR(picker->svArea->node()->GetComponent<UiSatValGradient>()->hue, 0.6111f, 1e-3f);
  picker->SetColorWithoutNotify(Color(1, 0, 0, 1));
  EXPECT_EQ(heard.size(), 1u);
}

TEST_F(Picker, EveryDragStepNotifies) {
  picker->SetColorWithoutNotify(Color(1, 0, 0, 0.5f));
  Down(0, {600, 650});  // near the top-right of the square
  Move(0, {450, 500});  // the middle
  Move(0, {100, 100});  // off the square to the lower left: clamped to grey-black
  Up(0, {100, 100});
  ASSERT_EQ(heard.size(), 3u);
  Color first = HsvToRgb({0, 0.875f, 0.875f}, 0.5f);  // alpha kept from the set colour
  EXPECT_NEAR(heard[0].r, first.r, 1e-5f);
  EXPECT_NEAR(heard[0].g, first.g, 1e-5f);
  EXPECT_EQ(heard[0].a, 0.5f);
  EXPECT_NEAR(heard[1].r, 0.5f, 1e-5f);
  EXPECT_NEAR(heard[1].g, 0.25f, 1e-5f);
  EXPECT_EQ(heard[2], Color(0, 0, 0, 0.5f));

  // The hue bar: a third of the way up is green at the square's current point.
  picker->SetColorWithoutNotify(Color(1, 0, 0, 1));
  heard.clear();
  const Vec2 third{800, 300 + 400 / 3.0f};
  Down(1, third);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_NEAR(heard[0].g, 1.0f, 1e-4f);
  EXPECT_NEAR(heard[0].r, 0.0f, 1e-3f);
  EXPECT_NEAR(picker->hueHandle->anchorMin.y, 1 / 3.0f, 1e-5f);
  Up(1, third);
  // A press outside both areas picks nothing.
  Tap(2, {900, 270});
  EXPECT_EQ(heard.size(), 1u);
}

TEST_F(Picker, BlackAndGreyKeepTheHueBarWhereItWas) {
  picker->SetColorWithoutNotify(Color(0, 0, 1, 1));
  picker->SetColor(Color(0, 0, 0, 1));
  EXPECT_NEAR(picker->CurrentHsv().h, 2 / 3.0f, 1e-5f);
  EXPECT_NEAR(picker->CurrentHsv().s, 1.0f, 1e-5f);
  picker->SetColor(Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_NEAR(picker->CurrentHsv().h, 2 / 3.0f, 1e-5f);
  EXPECT_NEAR(picker->CurrentHsv().s, 0.0f, 1e-5f);
}

}  // namespace
