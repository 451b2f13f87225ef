// The binary's scene chain: started with no arguments it reaches the menu; keys pressed through
// the input path start a ride, go back to the menu and start a second one.
#include <gtest/gtest.h>

#include "tests/app/BinaryRun.h"

namespace {

class SceneFlowRunTest : public zeltest::BinaryRunTest {};

TEST_F(SceneFlowRunTest, NoArgumentsOffscreenReachesTheMenu) {
  // Windowed with no display needed; it runs until stopped, so a time limit stops it.
  RunBinary("SDL_VIDEODRIVER=offscreen timeout -s TERM 15", "");
  EXPECT_FALSE(LinesWith("scene INTRO").empty()) << out << err;
  EXPECT_FALSE(LinesWith("scene MENU").empty()) << out << err;
}

TEST_F(SceneFlowRunTest, RideBackToMenuAndASecondRideByKeys) {
  // Enter on the focused ride button; in the ride Esc opens the pause menu, four Downs reach
  // "back to menu", Enter; in the menu again Enter rides once more.
  const std::string keys =
      "--press 3:Enter --press 8:Escape --press 8.5:Down --press 8.6:Down --press 8.7:Down --press 8.8:Down "
      "--press 9.2:Enter --press 11:Enter";
  ASSERT_EQ(RunBinary("", "--headless --duration 16 " + keys), 0) << out << err;
  EXPECT_EQ(LinesWith("scene MENU").size(), 2u) << out;
  EXPECT_EQ(LinesWith("scene LOADING").size(), 2u) << out;
  EXPECT_EQ(LinesWith("scene MAP0").size(), 2u) << out;
  EXPECT_EQ(LinesWith("bike on").size(), 2u) << out;
}

TEST_F(SceneFlowRunTest, StraightIntoARideSkipsIntroAndMenu) {
  ASSERT_EQ(RunBinary("", "--headless --map 1 --bike 0 --duration 3"), 0) << out << err;
  EXPECT_TRUE(LinesWith("scene INTRO").empty()) << out;
  EXPECT_TRUE(LinesWith("scene MENU").empty()) << out;
  EXPECT_FALSE(LinesWith("scene LOADING").empty()) << out;
  EXPECT_FALSE(LinesWith("scene MAP1").empty()) << out;
}

TEST_F(SceneFlowRunTest, BadLanguageOrKeyIsRefused) {
  for (const char* args : {"--lang fr", "--press 3", "--press x:Enter", "--press 3:F13", "--press nan:Enter"}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(RunBinary("", std::string("--headless ") + args), 2) << err;
  }
}

}  // namespace
