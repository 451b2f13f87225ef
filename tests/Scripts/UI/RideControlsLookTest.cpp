// What the ride's buttons show: an icon on every one, legible at the controls' default opacity
// and hidden with them after a crash, and on a machine without a touch screen the key that works
// each control, read from the bindings table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Scripts/InputHUB/InputBindings.h"
#include "Scripts/SaveGame/SettingKeys.h"
#include "platform/render/Texture.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"
#include "tests/Scripts/Zelvarra/UI/RideSceneFixture.h"

namespace zeltest {
namespace {

/// Every button of the ride screen, by its path under the ride's canvas.
const char* const kButtons[] = {"Safe/Controls/Throttle", "Safe/Controls/Brake", "Safe/Controls/Wheelie", "Safe/Controls/Rev",
                                "Safe/Controls/SitStand", "Safe/Controls/Trick",  "Safe/Controls/View",    "Safe/Controls/ArrowL",
                                "Safe/Controls/ArrowR",   "Safe/Controls/Lock",   "SafeTop/PauseButton"};

class RideControlsLook : public RideSceneTest {
 protected:
  void BeforeLoad() override {
    engine.GetSystem<zel::Device>().overrideTouch = touch;
    if (editedThrottleKey.empty()) return;
    auto b = engine.assets().Load<Zelvarra::InputBindings>("input/bindings.json");
    ASSERT_TRUE(b) << b.error();
    b.value()->throttle.keys = {editedThrottleKey};
    ASSERT_TRUE(b.value()->Resolve());
  }
  zel::Node* Canvas() const { return fm->node(); }
  zel::Node* Button(const char* path) const { return Canvas()->Find(path); }
  /// The keycap's text on a button, "" when it shows none.
  std::string KeyOn(const char* path) const {
    zel::Node* key = Button(path)->Find("Key");
    if (!key || !key->ActiveInHierarchy()) return "";
    return key->Find("Text")->GetComponent<zel::UiText>()->text;
  }
  bool touch = false;
  std::string editedThrottleKey;
};

class NoTouchScreen : public RideControlsLook {};
class TouchScreen : public RideControlsLook {
 protected:
  void BeforeLoad() override {
    touch = true;
    RideControlsLook::BeforeLoad();
  }
};
class EditedBindings : public RideControlsLook {
 protected:
  void BeforeLoad() override {
    editedThrottleKey = "F2";
    RideControlsLook::BeforeLoad();
  }
};

TEST_F(NoTouchScreen, EveryButtonCarriesAnIconLegibleOnLightAndDarkScenes) {
  for (const char* path : kButtons) {
    SCOPED_TRACE(path);
    zel::Node* b = Button(path);
    ASSERT_NE(b, nullptr);
    zel::Node* icon = b->Find("Icon");
    ASSERT_NE(icon, nullptr);
    const zel::Texture* tex = icon->GetComponent<zel::UiImage>()->texture;
    ASSERT_NE(tex, nullptr) << "a picture, not a plain panel";
    // A white core reads on a dark scene, its dark rim on a light one.
    int core = 0, rim = 0;
    for (const zel::Color& c : tex->GetPixels()) {
      if (c.a > 0.9f && c.r > 0.9f) ++core;
      if (c.a > 0.6f && c.r < 0.2f) ++rim;
    }
    const int n = tex->width() * tex->height();
    EXPECT_GT(core, n / 30) << "white core";
    EXPECT_GT(rim, n / 30) << "dark rim";
    // A glyph cut by the picture's edge also bleeds into the opposite edge when filtered.
    float edge = 0;
    for (int i = 0; i < tex->width(); ++i)
      edge = std::max({edge, tex->GetPixel(i, 0).a, tex->GetPixel(i, tex->height() - 1).a, tex->GetPixel(0, i).a,
                       tex->GetPixel(tex->width() - 1, i).a});
    EXPECT_EQ(edge, 0.0f) << "the glyph inside the picture";
    EXPECT_FALSE(b->Find("Label")->ActiveSelf()) << "the old letter is gone";
  }
}

TEST_F(NoTouchScreen, IconsAndKeysStayLegibleOnFaintControlsAndHideWithThem) {
  ASSERT_EQ(fm->controlsUI->alpha, Zelvarra::SettingKeys::kDefaultUiOpacity);
  zel::Node* icon = Button("Safe/Controls/Throttle")->Find("Icon");
  zel::Node* key = Button("Safe/Controls/Throttle")->Find("Key");
  // The disc at the player's opacity, its glyph and keycap well above it.
  EXPECT_FLOAT_EQ(zel::UiGroup::AlphaOf(Button("Safe/Controls/Throttle")), Zelvarra::SettingKeys::kDefaultUiOpacity);
  EXPECT_GE(zel::UiGroup::AlphaOf(icon), 0.8f);
  EXPECT_GE(zel::UiGroup::AlphaOf(key), 0.8f);
  bike->CrashBike();
  Frames(1);
  EXPECT_EQ(zel::UiGroup::AlphaOf(icon), 0.0f) << "the controls hide at a crash, icons and all";
  EXPECT_EQ(zel::UiGroup::AlphaOf(key), 0.0f);
}

TEST_F(NoTouchScreen, EachButtonShowsTheFirstKeyOfItsBinding) {
  struct Case {
    const char* button;
    const char* key;
  };
  const Case cases[] = {
      {"Safe/Controls/Throttle", "Up"},   {"Safe/Controls/Brake", "Down"},  {"Safe/Controls/Wheelie", "Space"},
      {"Safe/Controls/Rev", "Shift"},     // "LeftShift" as printed on the key
      {"Safe/Controls/SitStand", "E"},    {"Safe/Controls/Trick", "Q"},     {"Safe/Controls/View", "C"},
      {"Safe/Controls/ArrowL", "Left"},   {"Safe/Controls/ArrowR", "Right"}, {"SafeTop/PauseButton", "P"},
      {"Safe/Controls/Lock", ""},  // the orbit lock has no key
  };
  for (const Case& c : cases) EXPECT_EQ(KeyOn(c.button), c.key) << c.button;
}

TEST_F(EditedBindings, AnEditedTableShowsItsOwnKey) {
  EXPECT_EQ(KeyOn("Safe/Controls/Throttle"), "F2");
  EXPECT_EQ(KeyOn("Safe/Controls/Brake"), "Down");
}

TEST_F(TouchScreen, AFingerNeedsNoKeycaps) {
  for (const char* path : kButtons) {
    SCOPED_TRACE(path);
    EXPECT_EQ(KeyOn(path), "");
    EXPECT_TRUE(Button(path)->Find("Icon")->ActiveSelf());
  }
}

TEST(KeyNames, TheKeycapShowsWhatIsPrintedOnTheKey) {
  struct Case {
    const char* name;
    const char* shown;
  };
  const Case cases[] = {{"LeftShift", "Shift"}, {"RightCtrl", "Ctrl"}, {"Return", "Enter"},
                        {"Space", "Space"},     {"W", "W"},            {"F5", "F5"}};
  for (const Case& c : cases) EXPECT_EQ(Zelvarra::KeyDisplayName(c.name), c.shown);
  Zelvarra::InputBindings b;
  b.view.keys = {};
  EXPECT_EQ(b.Find("nonsense"), nullptr);
  ASSERT_NE(b.Find("view"), nullptr);
  EXPECT_TRUE(b.Find("view")->keys.empty());
}

}  // namespace
}  // namespace zeltest
