/*
 * Loads the widget templates from the asset folder and checks that they work as delivered: they
 * instantiate under a canvas, their controls point at their own parts, and injected touches have
 * the expected effect. The last test reads the shared palette instead. These tests depend on the
 * asset files as well as on the code, so editing a template can break them.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Engine.h"
#include "platform/ui/ColorPicker.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiInputField.h"
#include "platform/ui/UiPalette.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiToggle.h"
#include "platform/ui/VirtualJoystick.h"
#include "tests/platform/ui/UiFixture.h"

using namespace zel;

namespace {

class WidgetTemplates : public zeltest::UiTest {
 protected:
  WidgetTemplates() { canvas = MakeCanvas(); }
  // A failed load is recorded as a test failure and returns null; it does not stop the calling
  // test.
  Node* Make(const std::string& path) {
    auto r = engine.Instantiate(path, canvas);
    EXPECT_TRUE(r) << r.error();
    return r ? r.value() : nullptr;
  }
  Node* canvas;
};

TEST_F(WidgetTemplates, EveryShippedWidgetLoads) {
  int n = 0;
  // The folder is listed from disk, so a new template is covered without editing this test, while
  // Make gets the path relative to the asset root.
  for (auto& e : std::filesystem::directory_iterator(std::string(ZEL_ASSET_DIR) + "/ui/widgets")) {
    if (e.path().extension() != ".json") continue;
    std::string path = "ui/widgets/" + e.path().filename().string();
    SCOPED_TRACE(path);
    Node* w = Make(path);
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w->GetComponent<UiRect>(), nullptr);  // every widget lays out in its parent
    ++n;
  }
  // Without this an empty folder would pass, since the loop body would never run.
  EXPECT_GT(n, 0);
}

TEST_F(WidgetTemplates, ControlsAreWiredToTheirParts) {
  auto* button = Make("ui/widgets/button_secondary.json")->GetComponent<UiButton>();
  ASSERT_NE(button->targetGraphic, nullptr);
  // The green 0.478 is 0x7a / 255, the same value the palette test expects for the primary colour.
  EXPECT_NE(button->targetGraphic->color, Color(1, 0.478f, 0.102f, 1));  // the nested override took

  auto* slider = Make("ui/widgets/slider.json")->GetComponent<UiSlider>();
  ASSERT_NE(slider->fillRect, nullptr);
  // The silent setter must still move the visuals: fill and handle anchors both land at 0.2 of the
  // width.
  slider->SetValueWithoutNotify(0.2f);
  EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, 0.2f);
  EXPECT_FLOAT_EQ(slider->handleRect->anchorMin.x, 0.2f);

  auto* toggle = Make("ui/widgets/toggle.json")->GetComponent<UiToggle>();
  ASSERT_NE(toggle->graphic, nullptr);
  EXPECT_FALSE(toggle->graphic->enabled());  // the check mark hides while off

  auto* field = Make("ui/widgets/input_field.json")->GetComponent<UiInputField>();
  ASSERT_NE(field->placeholder, nullptr);
  field->SetTextWithoutNotify("Rafa");
  EXPECT_EQ(field->textComponent->text, "Rafa");

  Node* pickerNode = Make("ui/widgets/color_picker.json");
  auto* picker = pickerNode->GetComponent<ColorPicker>();
  ASSERT_NE(picker->svArea, nullptr);
  int heard = 0;
  picker->onColorChanged.Add([&](Color) { ++heard; });
  Rect2D sv = picker->svArea->ScreenRect();
  // The picker was made last under the shared canvas, so it lies above the earlier widgets and
  // receives this press.
  Down(0, {sv.x + sv.w * 0.5f, sv.y + sv.h * 0.5f});
  Up(0, {sv.x + sv.w * 0.5f, sv.y + sv.h * 0.5f});
  // The press alone changes the colour; lifting at the same point must not report it again.
  EXPECT_EQ(heard, 1);
}

TEST_F(WidgetTemplates, JoystickTemplateDeflects) {
  auto* stick = Make("ui/widgets/joystick.json")->GetComponent<VirtualJoystick>();
  Down(0, {400, 300});
  // At the full radius the result is 1 for any dead zone below 1, as (1 - d) / (1 - d) = 1.
  Move(0, {400 + 150, 300});  // the base's full radius to the right
  EXPECT_NEAR(stick->Horizontal(), 1.0f, 1e-4f);
  Up(0, {550, 300});
  EXPECT_EQ(stick->Horizontal(), 0.0f);
}

TEST_F(WidgetTemplates, PaletteReadsTheSharedFile) {
  const UiPalette& p = UiPalette::Get(engine);
  EXPECT_NEAR(p.primary.g, 0x7a / 255.0f, 1e-5f);
  EXPECT_EQ(&UiPalette::Get(engine), &p);  // loaded once
  EXPECT_GE(p.minTouchSize, 96.0f);
}

}  // namespace
