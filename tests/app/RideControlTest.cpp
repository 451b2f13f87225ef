// The lockstep ride interface (`zelvarra ride --control -`): one telemetry row on stdout for
// the start and after each physics step, one input line read from stdin before each step; a bad
// line stops the ride with its line number and exit code 6; the end of stdin ends the ride
// cleanly. The example bot of tools/ rides through it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/app/BinaryRun.h"

namespace {

class RideControl : public zeltest::BinaryRunTest {
 protected:
  /// The rows of stdout after the header, as numbers.
  std::vector<std::vector<float>> Rows() const {
    std::vector<std::vector<float>> rows;
    std::stringstream ss(out);
    std::string line;
    std::getline(ss, line);
    header = line;
    while (std::getline(ss, line)) {
      std::vector<float> v;
      std::stringstream cells(line);
      for (std::string c; std::getline(cells, c, ',');) v.push_back(std::stof(c));
      rows.push_back(v);
    }
    return rows;
  }
  static std::string Repeat(const std::string& line, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += line + "\n";
    return s;
  }
  int Ride(const std::string& input, const std::string& extra = "") {
    return RunBinary("", "ride --map MAP_TEST --bike 0 --control - " + extra, input);
  }
  mutable std::string header;
};

TEST_F(RideControl, OneRowPerLineUntilStdinEnds) {
  // 2 s of full throttle, then 1 s of throttle with the bar to the right.
  ASSERT_EQ(Ride(Repeat("1,0,0,0", 100) + Repeat("1,0.5,false,0", 50)), 0) << err;
  const auto rows = Rows();
  EXPECT_NE(header.find(",crashed,pitchRate"), std::string::npos) << header;
  ASSERT_EQ(rows.size(), 1u + 150u) << "the start, then one row per line";
  for (size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), 17u);
    EXPECT_NEAR(rows[i][0], 0.02f * static_cast<float>(i), 1e-3f);
  }
  EXPECT_GT(rows[100][4], 10.0f) << "moving after 2 s of throttle";
  EXPECT_NEAR(rows.back()[10], 0.5f, 1e-3f) << "the steering line reached the bike";
  EXPECT_NE(err.find("ride: MAP_TEST"), std::string::npos) << "the summary goes to stderr: " << err;
}

TEST_F(RideControl, DurationEndsTheRideBeforeStdin) {
  ASSERT_EQ(Ride(Repeat("0,0,0,0", 500), "--duration 1"), 0) << err;
  EXPECT_EQ(Rows().size(), 51u);
}

TEST_F(RideControl, BadLineStopsWithItsNumberAndCode) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"1,0,0", "expected 4 cells"},
      {"1,0,0,0,0", "expected 4 cells"},
      {"full,0,0,0", "throttle is not a finite number: 'full'"},
      {"nan,0,0,0", "throttle is not a finite number"},
      {"1,inf,0,0", "steering is not a finite number"},
      {"2,0,0,0", "throttle 2 is outside -1..1"},
      {"1,0,yes,0", "wheelie must be 0 or 1"},
      {"1,0,0,-0.5", "revving -0.5 is outside 0..1"},
      {"", "expected 4 cells"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Ride(Repeat("1,0,0,0", 3) + c.line + "\n" + Repeat("1,0,0,0", 3)), 6);
    EXPECT_NE(err.find(std::string("--control line 4: ") + c.message), std::string::npos) << err;
    EXPECT_EQ(Rows().size(), 4u) << "the start and the three good steps";
  }
}

// A reader that stops reading ends the ride cleanly, as the end of stdin does.
TEST_F(RideControl, ReaderGoingAwayEndsTheRide) {
  const std::string cmd = "bash -c 'yes 1,0,0,0 | env HOME=" + dir.string() + " XDG_DATA_HOME=" + dir.string() + " " +
                          exe + " ride --map MAP_TEST --bike 0 --control - --duration 600 2>/dev/null | head -n 3 " +
                          ">/dev/null; exit ${PIPESTATUS[1]}'";
  const int rc = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(rc));
  EXPECT_EQ(WEXITSTATUS(rc), 0);
}

// The example bot of docs/ride-interface.md rides through the interface and ends cleanly.
TEST_F(RideControl, ExampleBotRides) {
  const std::string bot = std::string(ZEL_TEST_ASSET_DIR) + "/../../tools/ride_bot.py";
  const std::string cmd = "python3 " + bot + " " + exe + " --map MAP_TEST --bike 0 --duration 6 >" +
                          (dir / "bot.txt").string() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << Slurp((dir / "bot.txt").string());
  const std::string said = Slurp((dir / "bot.txt").string());
  EXPECT_NE(said.find("rode 6.00 s"), std::string::npos) << said;
  EXPECT_NE(said.find("on one wheel"), std::string::npos) << said;
}

}  // namespace
