// The posing stand through the zelvarra binary: the state is taken by name or number, the bike is
// pitched to the state's usual angle (or --pitch) and held there, frozen; a bad state or view
// fails with a message before anything runs.
#include <gtest/gtest.h>

#include "tests/app/BinaryRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {


class PoseStandRun : public zeltest::BinaryRunTest {
 protected:
  /// Exit status of a headless stand run on map 0.
  int Run(const std::string& args) { return RunBinary("", "pose-stand --headless --map 0 " + args); }
};

TEST_F(PoseStandRun, StateByNameOrNumberPitchedAndHeld) {
  struct Case {
    const char* args;
    const char* state;  // the rider's state once the stand is set up
    float pitch;        // the bike's pitch, held for the whole run
  };
  const Case cases[] = {
      {"--bike 0 --state Idle", "Idle", 0.0f},
      {"--bike 7 --state 5", "wheelieStanding", 35.0f},  // by number, a standing wheelie
      {"--bike 6 --state TrickA", "TrickA", 55.0f},
      {"--bike 0 --state TrickB --pitch 62", "TrickB", 62.0f},  // --pitch wins over the usual angle
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ASSERT_EQ(Run(std::string("--duration 3 ") + c.args), 0) << err;
    auto stand = LinesWith("pose stand:");
    ASSERT_EQ(stand.size(), 1u) << out;
    EXPECT_NE(stand[0].find(std::string("state=") + c.state + " "), std::string::npos) << stand[0];
    auto status = LinesWith("speed=");
    ASSERT_EQ(status.size(), 3u) << out;
    for (const std::string& line : status) {
      std::smatch m;
      ASSERT_TRUE(std::regex_search(line, m, std::regex(R"(speed=\s*(-?[0-9.]+) .*pitch=\s*(-?[0-9.]+))"))) << line;
      EXPECT_NEAR(std::stof(m[1]), 0.0f, 0.05f) << line;
      EXPECT_NEAR(std::stof(m[2]), c.pitch, 0.5f) << line;
      EXPECT_NE(line.find("crashed=no"), std::string::npos) << line;
    }
  }
}

// Every stored pose on a small, a sport and a big bike: each hand and foot reaches its IK target
// (an arm or leg too short for the bike's grips or pegs leaves a gap). In trick B the right hand
// keeps the grip of the turned handlebar while the left one is pressed onto the ground, from just
// above the trick's entry angle to just below the fall angle.
TEST_F(PoseStandRun, HandsAndFeetReachTheirTargetsInEveryState) {
  static const std::regex gaps(
      R"(state=(\w+) .*lhand=([0-9.-]+) rhand=([0-9.-]+) lfoot=([0-9.-]+) rfoot=([0-9.-]+) lhand-ground=([0-9.-]+))");
  struct Case {
    int state;
    const char* pitch;  // empty: the state's usual angle
    float cm;           // the largest gap allowed
  };
  std::vector<Case> cases;
  for (int state = 0; state < 7; ++state) cases.push_back({state, "", 1.0f});
  // In trick B the arms are close to full stretch.
  cases.push_back({7, "", 2.0f});
  cases.push_back({7, "61", 2.0f});
  cases.push_back({7, "78", 2.0f});
  for (int bike : {0, 6, 7})
    for (const Case& c : cases) {
      std::string args = "--bike " + std::to_string(bike) + " --state " + std::to_string(c.state);
      if (*c.pitch) args += std::string(" --pitch ") + c.pitch;
      SCOPED_TRACE(args);
      ASSERT_EQ(Run("--duration 1.5 " + args), 0) << err;
      auto stand = LinesWith("pose stand:");
      ASSERT_EQ(stand.size(), 1u) << out;
      std::smatch m;
      ASSERT_TRUE(std::regex_search(stand[0], m, gaps)) << stand[0];
      for (int i = 2; i <= 5; ++i) {
        EXPECT_GE(std::stof(m[i]), 0.0f) << "limb or target missing: " << stand[0];
        EXPECT_LT(std::stof(m[i]), c.cm) << stand[0];
      }
      // The rider's handOffsetY is 6 cm: the dragged hand rests just above the ground.
      if (c.state == 7) EXPECT_NEAR(std::stof(m[6]), 6.0f, 1.0f) << "hand not on the ground: " << stand[0];
    }
}

// The first spelling, a flag of the game, still starts the stand.
TEST_F(PoseStandRun, OldFlagSpellingStillWorks) {
  ASSERT_EQ(RunBinary("", "--headless --map 0 --pose-stand --bike 0 --state TrickA --duration 1.5"), 0) << err;
  auto stand = LinesWith("pose stand:");
  ASSERT_EQ(stand.size(), 1u) << out;
  EXPECT_NE(stand[0].find("state=TrickA "), std::string::npos) << stand[0];
}

TEST_F(PoseStandRun, BadStateOrViewFailsWithAMessage) {
  struct Case {
    const char* args;
    const char* message;
  };
  for (const Case& c : {Case{"--state Flying", "no rider state Flying"}, Case{"--state 8", "no rider state 8"},
                        Case{"--state Riding --view top", "no view top"}}) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(Run(std::string("--duration 1 --bike 0 ") + c.args), 2);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_TRUE(LinesWith("speed=").empty()) << out;
  }
}

}  // namespace
