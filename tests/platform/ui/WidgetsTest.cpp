#include <gtest/gtest.h>

#include "platform/ui/UiInputField.h"
#include "platform/ui/UiScrollList.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiToggle.h"
#include "tests/platform/ui/UiFixture.h"

using namespace zel;

namespace {

class Widgets : public zeltest::UiTest {
 protected:
  Widgets() { canvas = MakeCanvas(); }
  Node* canvas;
};

TEST_F(Widgets, SliderSetFromCodeWithoutNotifying) {
  Node* n = MakeBox(canvas, "Opacity", {500, 500}, {400, 40});  // x 300..700
  Node* fill = MakeFill(n, "Fill");
  auto* s = n->AddComponent<UiSlider>();
  s->fillRect = fill->GetComponent<UiRect>();
  std::vector<float> heard;
  s->onValueChanged.Add([&](float v) { heard.push_back(v); });

  s->SetValueWithoutNotify(0.3f);
  EXPECT_FLOAT_EQ(s->value, 0.3f);
  EXPECT_FLOAT_EQ(s->fillRect->anchorMax.x, 0.3f);  // the bar shows it all the same
  s->SetValue(0.3f);                                  // no change, no event
  s->SetValue(2.0f);                                  // clamped to the range
  EXPECT_FLOAT_EQ(s->value, 1.0f);
  // Pressing and dragging set the value from the pointer, one event per change.
  Down(0, {400, 500});
  Move(0, {600, 505});
  Move(0, {600, 520});  // along the other axis only: same value
  Up(0, {900, 500});    // past the end
  EXPECT_EQ(heard, (std::vector<float>{1.0f, 0.25f, 0.75f, 1.0f}));
}

TEST_F(Widgets, SliderWholeNumbersRoundHalvesToEven) {
  Node* n = MakeBox(canvas, "Vegetation", {500, 500}, {400, 40});
  auto* s = n->AddComponent<UiSlider>();
  s->minValue = 0;
  s->maxValue = 4;
  s->wholeNumbers = true;
  const std::pair<float, float> cases[] = {{1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {-1, 0}, {9, 4}};
  for (auto [in, out] : cases) {
    s->SetValueWithoutNotify(in);
    EXPECT_FLOAT_EQ(s->value, out) << in;
  }
  s->SetValueWithoutNotify(NAN);  // ignored
  EXPECT_FLOAT_EQ(s->value, 4);
}

TEST_F(Widgets, ToggleSetFromCodeWithoutNotifying) {
  Node* n = MakeBox(canvas, "Shadows", {300, 300}, {100, 100});
  Node* check = MakeBox(n, "Check", {50, 50}, {60, 60});
  auto* t = n->AddComponent<UiToggle>();
  t->graphic = check->GetComponent<UiImage>();
  int events = 0;
  t->onValueChanged.Add([&](bool) { ++events; });

  t->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(t->isOn);
  EXPECT_TRUE(t->graphic->enabled());
  t->SetIsOnWithoutNotify(false);
  EXPECT_FALSE(t->graphic->enabled());
  EXPECT_EQ(events, 0);
  Tap(0, {300, 300});
  EXPECT_TRUE(t->isOn);
  EXPECT_EQ(events, 1);
  t->SetIsOn(true);  // already on
  EXPECT_EQ(events, 1);
}

TEST_F(Widgets, ToggleGroupKeepsOneOn) {
  auto* group = canvas->AddComponent<UiToggleGroup>();
  std::vector<UiToggle*> t;
  std::vector<std::string> heard;
  const char* names[] = {"Joystick", "Arrows", "Tilt"};
  for (int i = 0; i < 3; ++i) {
    auto* tg = MakeBox(canvas, names[i], {200.0f + 200.0f * i, 300}, {100, 100})->AddComponent<UiToggle>();
    tg->group = group;
    tg->SetEnabled(false);  // register with the group now that it is set
    tg->SetEnabled(true);
    tg->onValueChanged.Add([&heard, tg](bool on) { heard.push_back(tg->node()->name + (on ? "+" : "-")); });
    t.push_back(tg);
  }
  t[0]->SetIsOnWithoutNotify(true);
  t[2]->SetIsOnWithoutNotify(true);  // the options screen sets the stored scheme silently
  EXPECT_FALSE(t[0]->isOn);
  EXPECT_TRUE(heard.empty());

  Tap(0, {400, 300});  // Arrows
  EXPECT_EQ(heard, (std::vector<std::string>{"Tilt-", "Arrows+"}));
  Tap(0, {400, 300});  // tapping the one that is on keeps it on
  EXPECT_TRUE(t[1]->isOn);
  group->allowSwitchOff = true;
  Tap(0, {400, 300});
  EXPECT_EQ(group->ActiveToggle(), nullptr);
}

TEST_F(Widgets, HiddenTogglesStayOutOfTheGroupUntilShown) {
  Node* holder = canvas->CreateChild("Groups");
  auto* group = holder->AddComponent<UiToggleGroup>();
  UiToggle* t[2];
  for (int i = 0; i < 2; ++i) {
    Node* n = MakeBox(canvas, i ? "B" : "A", {200.0f + 200.0f * i, 300}, {100, 100});
    n->SetActive(false);
    t[i] = n->AddComponent<UiToggle>();
    t[i]->group = group;
    n->SetActive(true);
  }
  t[0]->SetIsOnWithoutNotify(true);
  t[0]->node()->SetActive(false);
  t[1]->SetIsOn(true);
  EXPECT_TRUE(t[0]->isOn);  // hidden: left as it was
  EXPECT_EQ(group->ActiveToggle(), t[1]);
  // The group goes first; the hidden toggle forgets it and can still be set.
  engine.Destroy(holder);
  EXPECT_EQ(t[0]->group, nullptr);
  t[0]->SetIsOn(false);
  EXPECT_FALSE(t[0]->isOn);
}

class TextField : public Widgets {
 protected:
  TextField() {
    Node* n = MakeBox(canvas, "Name", {500, 500}, {400, 80});
    field = n->AddComponent<UiInputField>();
    Node* label = MakeFill(n, "Text", false);
    field->textComponent = label->AddComponent<UiText>();
    Node* hint = MakeFill(n, "Hint", false);
    field->placeholder = hint->AddComponent<UiText>();
    field->onEndEdit.Add([this](const std::string& s) { ended.push_back(s); });
    ui.onTextInputChanged.Add([this](bool on) { keyboard.push_back(on); });
  }
  UiInputField* field;
  std::vector<std::string> ended;
  std::vector<bool> keyboard;
};

TEST_F(TextField, TypingAndEnterEndTheEdit) {
  ui.InjectText("ignored");  // nothing focused
  Tap(0, {500, 500});
  EXPECT_TRUE(field->isFocused());
  ui.InjectText("Zé");
  ui.InjectText("ca\n");  // a line break never enters the field
  EXPECT_EQ(field->text, "Zéca");
  EXPECT_EQ(field->textComponent->text, "Zéca");
  EXPECT_FALSE(field->placeholder->enabled());
  ui.InjectKey(UiKey::Backspace);
  ui.InjectKey(UiKey::Backspace);
  ui.InjectKey(UiKey::Backspace);  // removes the two-byte é whole
  EXPECT_EQ(field->text, "Z");
  ui.InjectKey(UiKey::Enter);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"Z"}));
  EXPECT_EQ(keyboard, (std::vector<bool>{true, false}));
  ui.InjectText("x");  // after the edit
  EXPECT_EQ(field->text, "Z");
}

TEST_F(TextField, TouchElsewhereEndsTheEditAndTheLimitHolds) {
  field->characterLimit = 4;
  Tap(0, {500, 500});
  ui.InjectText("ação!");
  EXPECT_EQ(field->text, "ação");
  Tap(0, {500, 510});  // on the field again: still editing
  EXPECT_TRUE(ended.empty());
  Tap(0, {1500, 900});
  EXPECT_EQ(ended, (std::vector<std::string>{"ação"}));
  field->SetTextWithoutNotify("");
  EXPECT_TRUE(field->placeholder->enabled());
  // Hiding the field while it is edited ends the edit too.
  Tap(0, {500, 500});
  field->node()->SetActive(false);
  EXPECT_EQ(ui.focusedField(), nullptr);
  EXPECT_EQ(ended.size(), 2u);
}

TEST_F(Widgets, ScrollListDragsItsContentWithinBounds) {
  Node* view = MakeBox(canvas, "View", {500, 500}, {400, 400});  // y 300..700
  auto* list = view->AddComponent<UiScrollList>();
  Node* content = view->CreateChild("Content");
  auto* cr = content->AddComponent<UiRect>();
  cr->anchorMin = {0, 1};
  cr->anchorMax = {1, 1};
  cr->pivot = {0.5f, 1};
  cr->sizeDelta = {0, 1000};  // 1000 tall, top at the view's top
  list->content = cr;
  auto* row = MakeBox(content, "Row", {200, 50}, {380, 100})->AddComponent<zeltest::HoldButton>();  // bottom row

  Rect2D r = cr->ScreenRect();
  EXPECT_FLOAT_EQ(r.y + r.h, 700);
  EXPECT_EQ(ui.Raycast({500, 0 + r.y + 50}), nullptr);  // below the view: clipped away
  // A drag starting on a row scrolls the list (rows take presses, not drags).
  Down(0, {500, 400});
  Move(0, {500, 700});
  EXPECT_FLOAT_EQ(cr->ScreenRect().y, 0);  // moved up by 300
  Move(0, {500, 1400});                    // far past the end: the bottom stops at the view's bottom
  EXPECT_FLOAT_EQ(cr->ScreenRect().y, 300);
  Up(0, {500, 1400});
  Tap(1, {500, 350});
  EXPECT_EQ(row->downs, 1);
  list->ScrollBy({0, -5000});  // back past the top: the top stops at the view's top
  EXPECT_FLOAT_EQ(cr->ScreenRect().y + cr->ScreenRect().h, 700);
}

}  // namespace
