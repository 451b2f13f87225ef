// The garage end to end, through the binary's own input path: from the menu into the showroom,
// three bikes on with the arrow key, chosen with Enter, back out and into a ride, whose bike is
// the chosen one; --bike rides another one without storing it.
#include <gtest/gtest.h>

#include "tests/app/BinaryRun.h"

namespace {

class GarageRunTest : public zeltest::BinaryRunTest {
 protected:
  std::string Data() const { return (dir / "data").string(); }
};

TEST_F(GarageRunTest, BrowseToBikeThreeChooseItAndRideIt) {
  // The menu opens with the ride button focused; Left reaches the garage button level with it.
  const std::string keys =
      "--press 3:Left --press 3.3:Enter --press 3.8:Right --press 4.1:Right --press 4.4:Right --press 4.8:Enter "
      "--press 5.2:Escape --press 5.6:Enter";
  ASSERT_EQ(RunBinary("", "--headless --duration 11 --data-dir " + Data() + " " + keys), 0) << out << err;
  const auto bikeLines = LinesWith("bike on ");
  ASSERT_EQ(bikeLines.size(), 1u) << out;
  EXPECT_NE(bikeLines[0].find(": bike 3"), std::string::npos) << bikeLines[0];
  ASSERT_EQ(RunBinary("", "settings get bikeindex --data-dir " + Data()), 0) << err;
  EXPECT_EQ(out, "3\n");

  // Straight into a ride on another bike: the stored choice stays.
  ASSERT_EQ(RunBinary("", "--headless --map 0 --bike 5 --duration 3 --data-dir " + Data()), 0) << out << err;
  ASSERT_EQ(LinesWith("bike on ").size(), 1u) << out;
  EXPECT_NE(LinesWith("bike on ")[0].find(": bike 5"), std::string::npos) << out;
  ASSERT_EQ(RunBinary("", "settings get bikeindex --data-dir " + Data()), 0) << err;
  EXPECT_EQ(out, "3\n");
}

}  // namespace
