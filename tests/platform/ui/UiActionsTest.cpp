/*
 * Checks that calls written in scene data reach registered C++ operations when controls are used.
 * The fixture registers the probe type and its operations, then instantiates the menu whose
 * controls name them. Working a control makes the probe append a line to its own list, so that
 * list shows which calls ran, with what arguments and in what order. Warnings go to the separate
 * log capture.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/UiActions.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiInputField.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiToggle.h"
#include "tests/platform/ui/UiFixture.h"

using namespace zel;

namespace {

/// Stands in for a menu behaviour whose operations the scene data binds to controls.
class MenuProbe : public Behaviour {
 public:
  std::vector<std::string> log;
};

class BoundMenu : public zeltest::UiTest {
 protected:
  BoundMenu() {
    TypeRegistry::Register<MenuProbe>("MenuProbe");
    UiActions::Register<MenuProbe>("MenuProbe", "Go", [](MenuProbe& m, const UiCallArgs& a) { m.log.push_back("go " + a.arg); });
    UiActions::Register<MenuProbe>("MenuProbe", "Count", [](MenuProbe& m, const UiCallArgs&) { m.log.push_back("count"); });
    UiActions::Register<MenuProbe>("MenuProbe", "Scheme", [](MenuProbe& m, const UiCallArgs& a) {
      m.log.push_back("scheme " + a.arg + (a.on ? " on" : " off"));
    });
    UiActions::Register<MenuProbe>("MenuProbe", "Opacity", [](MenuProbe& m, const UiCallArgs& a) {
      // The cast truncates, and 0.25 is exact in binary, so the slider test gets 25 with no
      // rounding doubt.
      m.log.push_back("opacity " + std::to_string(static_cast<int>(a.value * 100)));
    });
    UiActions::Register<MenuProbe>("MenuProbe", "Name", [](MenuProbe& m, const UiCallArgs& a) { m.log.push_back("name " + a.text); });
    auto r = engine.Instantiate("ui/bound_menu.json");
    EXPECT_TRUE(r) << r.error();
    menu = r.value();
    probe = menu->GetComponent<MenuProbe>();
  }
  // Declared as a member so that it is already capturing when the constructor body instantiates
  // the menu; the missing action is reported at that moment.
  LogCapture log;
  Node* menu;
  MenuProbe* probe;
};

TEST_F(BoundMenu, ControlsRunTheirAuthoredCallsInOrder) {
  EXPECT_TRUE(log.Contains("MenuProbe.Missing"));  // reported when the screen is made
  menu->Find("Play")->GetComponent<UiButton>()->Click();
  menu->Find("Tilt")->GetComponent<UiToggle>()->SetIsOn(true);
  menu->Find("Tilt")->GetComponent<UiToggle>()->SetIsOnWithoutNotify(false);  // silent: no call
  menu->Find("Opacity")->GetComponent<UiSlider>()->SetValue(0.25f);
  auto* field = menu->Find("Name")->GetComponent<UiInputField>();
  // Injected text goes to the focused field only, so focus has to come first; Enter then ends the
  // edit.
  ui.Focus(field);
  ui.InjectText("Bia");
  ui.InjectKey(UiKey::Enter);
  EXPECT_EQ(probe->log, (std::vector<std::string>{"go LOADING", "count", "scheme 2 on", "opacity 25", "name Bia"}));
}

TEST_F(BoundMenu, ACallThatCannotRunIsSkipped) {
  menu->Find("Broken")->GetComponent<UiButton>()->Click();
  EXPECT_TRUE(probe->log.empty());
  EXPECT_TRUE(log.Contains("Ação de interface não encontrada: MenuProbe.Missing"));
  // The target lost its component: the call is skipped with a warning, the others still run.
  engine.Destroy(probe);
  // From here only the captured log is checked, because probe points to a destroyed component and
  // must not be read.
  menu->Find("Play")->GetComponent<UiButton>()->Click();
  EXPECT_TRUE(log.Contains("sem alvo"));
}

}  // namespace
