// `zelvarra check-ui`: the interface images without a picture, per scene, and its bad command lines.
#include <gtest/gtest.h>

#include "tests/app/BinaryRun.h"

namespace {

class CheckUiCommandTest : public zeltest::BinaryRunTest {};

TEST_F(CheckUiCommandTest, ListsPlainPanelsOfTheNamedScene) {
  ASSERT_EQ(RunBinary("", "check-ui --scene MENU"), 0) << err;
  // The menu's background is a plain colour panel; every line names the scene first.
  EXPECT_FALSE(LinesWith("MENU Menu/Background").empty()) << out;
  EXPECT_EQ(LinesWith("MENU ").size(), LinesWith("").size()) << out;
  EXPECT_NE(err.find("images without a picture in 1 scenes"), std::string::npos) << err;
  // Inactive ones count too: the options panel is hidden when the menu opens.
  EXPECT_FALSE(LinesWith("MENU Menu/Options").empty()) << out;
}

TEST_F(CheckUiCommandTest, BadCommandLines) {
  struct Case {
    const char* args;
    int rc;
  } cases[] = {
      {"check-ui --scene NOPE", 2},  // not in the build list: a usage error
      {"check-ui --bogus", 2},
      {"check-ui --help", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(RunBinary("", c.args), c.rc) << err;
  }
}

}  // namespace
