/*
 * Checks what the game learns from the machine it runs on: language, links, data folder, screen
 * and sensors. The locale parser is a plain function tested without an engine, while the other
 * tests ask the Device system of the fixture's engine. Two tests change environment variables,
 * which the whole process shares, and write the saved values back at their end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "tests/support/EngineFixture.h"

using namespace zel;

class DeviceTest : public zeltest::EngineTest {
 protected:
  // The base fixture is constructed first, so its engine already exists when this reference is
  // taken.
  Device& device = engine.GetSystem<Device>();
};

// The language is the part before the region or encoding, in lower case: "PT-br" gives "pt". "C"
// and "POSIX" name no language and give an empty string, which leaves the fallback to the caller.
TEST(LanguageFromLocale, ReadsTheLanguagePart) {
  const std::pair<const char*, const char*> cases[] = {
      {"pt_BR.UTF-8", "pt"}, {"pt", "pt"}, {"en_US", "en"}, {"PT-br", "pt"},
      {"C", ""},             // no language
      {"C.UTF-8", ""},       // LANG on minimal systems
      {"POSIX", ""}, {"", ""},
  };
  for (auto [in, out] : cases) EXPECT_EQ(LanguageFromLocale(in), out) << in;
}

TEST_F(DeviceTest, LanguageFallsBackThroughTheEnvironmentToEnglish) {
  // SDL reads the same variables; with all of them C the answer is English.
  std::string saved[4];
  const char* vars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  // All four are cleared, since one left over from the machine running the test could decide the
  // language before LANG is looked at.
  for (int i = 0; i < 4; ++i) {
    if (const char* v = std::getenv(vars[i])) saved[i] = v;
    unsetenv(vars[i]);
  }
  setenv("LANG", "C.UTF-8", 1);
  EXPECT_EQ(device.SystemLanguage(), "en");
  setenv("LANG", "pt_BR.UTF-8", 1);
  EXPECT_TRUE(device.SystemLanguageIsPortuguese());
  for (int i = 0; i < 4; ++i) {
    if (saved[i].empty()) unsetenv(vars[i]);
    else setenv(vars[i], saved[i].c_str(), 1);
  }
}

TEST_F(DeviceTest, OpenUrlAcceptsOnlyWebLinks) {
  device.dryRunUrls = true;
  LogCapture log;
  EXPECT_TRUE(device.OpenURL("https://example.org/privacy"));
  EXPECT_EQ(device.lastOpenedUrl, "https://example.org/privacy");
  // Besides other schemes, the list has an https link with a line break in it, which a check of
  // the prefix alone would let through.
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "steam://run/1", "https://a.b/\nx", ""}) {
    EXPECT_FALSE(device.OpenURL(bad)) << bad;
    // A refused link must leave the last accepted one in place.
    EXPECT_EQ(device.lastOpenedUrl, "https://example.org/privacy");
  }
  EXPECT_TRUE(log.Contains("Link recusado"));
}

TEST_F(DeviceTest, DataFolderIsCreatedUnderXdgDataHome) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder.
  auto dir = std::filesystem::temp_directory_path() / ("zel_device_" + std::to_string(getpid()));
  const char* old = std::getenv("XDG_DATA_HOME");
  std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", dir.c_str(), 1);
  std::string p = device.PersistentDataPath();
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p.back(), '/');
  // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
  EXPECT_EQ(p.rfind(dir.string(), 0), 0u) << p;
  EXPECT_TRUE(std::filesystem::is_directory(p));
  std::filesystem::remove_all(dir);
  if (saved.empty()) unsetenv("XDG_DATA_HOME");
  else setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

TEST_F(DeviceTest, HeadlessAnswersAreSafeDefaults) {
  EXPECT_FALSE(device.TouchScreenPresent());
  EXPECT_FALSE(device.GravitySensorPresent());
  EXPECT_EQ(device.Dpi(), 0.0f);  // unknown
  // With the density unknown, the caller's own fallback comes back.
  EXPECT_EQ(device.DpiOr(160), 160.0f);
  EXPECT_EQ(device.ScreenSize(), Vec2(1280, 720));
  Rect2D safe = device.SafeArea();
  EXPECT_EQ(safe.w, 1280);
  EXPECT_FALSE(device.Version().empty());
  EXPECT_FALSE(device.DeviceModel().empty());
  device.overrideScreen = Vec2(1080, 2340);
  EXPECT_EQ(device.SafeArea().h, 2340);
  // Only records the request; the process runs on and the next line can read it.
  device.Quit();
  EXPECT_TRUE(device.QuitRequested());
}
