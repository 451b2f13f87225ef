// The command line through the zelvarra binary: a scripted ride writes its telemetry, and every
// command line (good and bad, the old spellings included) ends with its exit code and message.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/app/BinaryRun.h"

namespace {

// Starts the real binary once per command line and judges it from outside, by its exit code, its
// captured stdout and stderr, and the telemetry CSV it leaves in the test's directory. RunBinary
// has to come first in each check, since the streams and the file are its results. The CSV is then
// split into lines and a line into numbers, with cells picked by their position in the expected
// header. The rides run on simulated steps of 0.02 s, so the number of rows follows from the
// duration. The last test is a table of command lines, each with its exit code and a piece of its
// message.
class RideTool : public zeltest::BinaryRunTest {
 protected:
  // A file that cannot be opened gives an empty vector, so a missing telemetry file shows up as a
  // wrong line count in the caller. The newline at the end of the file adds no extra entry.
  std::vector<std::string> Lines(const std::string& path) {
    std::ifstream f(path);
    std::vector<std::string> v;
    for (std::string l; std::getline(f, l);) v.push_back(l);
    return v;
  }
  // For data rows only: std::stof throws on a cell that does not start with a number, as the
  // header's do.
  static std::vector<float> Cells(const std::string& row) {
    std::stringstream ss(row);
    std::vector<float> v;
    for (std::string cell; std::getline(ss, cell, ',');) v.push_back(std::stof(cell));
    return v;
  }
};

// The tests address the 17 columns by index: 0 is t, 3 is z, 4 is speedKmh, 10 is in_steering and
// 15 is crashed. A column added before one of these shifts the indices used below.
constexpr const char* kHeader =
    "t,x,y,z,speedKmh,currGear,currentGear,visualGear,rpmN,in_acceleration,in_steering,in_wheelie,"
    "onWheelie,wheelieAngle,leanAngle,crashed,pitchRate";

TEST_F(RideTool, ScriptedRideWritesOneRowPerStep) {
  // Full throttle from 0 s, then from 2 s no throttle and half steering. The ride lasts 3 s, so
  // the last script row must still be in force a second after its time.
  const std::string script = Write("in.csv", "t,throttle,steering,wheelie,revving\n0,1,0,0,0\n2,0,0.5,0,0\n");
  const std::string tele = (dir / "tele.csv").string();
  ASSERT_EQ(RunBinary("", "ride --map MAP_TEST --bike 0 --duration 3 --script " + script + " --telemetry " + tele), 0)
      << err;
  auto lines = Lines(tele);
  // One header line plus 3 / 0.02 = 150 steps. The last row is stamped 3 s, so the first one is
  // the state after the first step, not the start.
  ASSERT_EQ(lines.size(), 1u + 150u);  // 3 s of 0.02 s steps
  EXPECT_EQ(lines[0], kHeader);
  // The bike moved forward under throttle and then steers.
  std::vector<float> v = Cells(lines.back());
  // Checked with ASSERT because the lines below index into the row.
  ASSERT_EQ(v.size(), 17u);
  EXPECT_NEAR(v[0], 3.0f, 1e-3f);
  EXPECT_GT(v[3], 5.0f);
  // Still above 10 km/h although the throttle closed a second earlier.
  EXPECT_GT(v[4], 10.0f);
  EXPECT_NEAR(v[10], 0.5f, 1e-3f);
}

// The first spelling of the ride tool, and --map by index, ride the same as the subcommand.
TEST_F(RideTool, OldSpellingAndMapIndexRideTheSame) {
  const std::string a = (dir / "a.csv").string(), b = (dir / "b.csv").string();
  ASSERT_EQ(RunBinary("", "ride --map MAP0 --bike 2 --duration 2 --autopilot cruise:30 --telemetry " + a), 0) << err;
  ASSERT_EQ(RunBinary("", "--headless --map 0 --bike 2 --duration 2 --autopilot cruise:30 --telemetry " + b), 0)
      << err;
  // Compared as text, so both spellings must give the same ride down to the last printed digit;
  // this needs the simulation to be repeatable from run to run.
  EXPECT_EQ(Lines(a), Lines(b));
  // Two missing files would also compare equal. The count rules that out: a header and 2 / 0.02 =
  // 100 rows.
  EXPECT_EQ(Lines(a).size(), 101u);
}

TEST_F(RideTool, AutopilotCruiseRuns) {
  const std::string tele = (dir / "tele.csv").string();
  ASSERT_EQ(RunBinary("", "ride --map MAP_TEST --bike 0 --duration 8 --autopilot cruise:40 --telemetry " + tele), 0)
      << err;
  auto lines = Lines(tele);
  ASSERT_EQ(lines.size(), 401u);
  // By the end of the 8 s the autopilot must have settled between 35 and 45 km/h.
  EXPECT_NEAR(Cells(lines.back())[4], 40.0f, 5.0f);
}

// The autopilot with a crash on purpose and a trick, all in one ride.
TEST_F(RideTool, AutopilotCrashAndTrickTogether) {
  const std::string tele = (dir / "tele.csv").string();
  // The trick at 6 s comes before the crash at 9 s, which leaves the rider time to take it, and 3
  // s of rows remain to show the crash.
  ASSERT_EQ(RunBinary("", "ride --map MAP_TEST --bike 0 --duration 12 --autopilot wheelie --trick-at 6 --crash-at 9 "
                          "--telemetry " + tele),
            0)
      << err;
  auto lines = Lines(tele);
  ASSERT_EQ(lines.size(), 601u);
  bool crashedBefore9 = false, crashed = false;
  // Starts at 1 to skip the header, which Cells cannot parse.
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::vector<float> v = Cells(lines[i]);
    // Kept apart from the crash itself, so that a fall from the wheelie or the trick does not pass
    // for the one asked for at 9 s.
    if (v[15] == 1 && v[0] < 9.0f) crashedBefore9 = true;
    if (v[15] == 1) crashed = true;
  }
  EXPECT_FALSE(crashedBefore9);
  EXPECT_TRUE(crashed) << "the crash on purpose from 9 s";
  EXPECT_NE(out.find("trick pressed"), std::string::npos) << out;
  EXPECT_NE(out.find("rider state at"), std::string::npos) << "the rider took the trick\n" << out;
}

TEST_F(RideTool, EveryCommandLineEndsWithItsCodeAndMessage) {
  const std::string tele = (dir / "tele.csv").string();
  const std::string badHeader = Write("bad1.csv", "time,throttle\n0,1\n");
  const std::string badCell = Write("bad2.csv", "t,throttle,steering,wheelie,revving\n0,full,0,0,0\n");
  const std::string backwards = Write("bad3.csv", "t,throttle,steering,wheelie,revving\n1,1,0,0,0\n0.5,0,0,0,0\n");
  const std::string tooMuch = Write("bad4.csv", "t,throttle,steering,wheelie,revving\n0,3,0,0,0\n");
  // Holds neither a duration nor an output, so that a case can leave one out or give a bad one.
  const std::string ride = "ride --map MAP_TEST --bike 0 ";
  const std::string toTele = " --telemetry " + tele;
  // Owns its strings, because many of the arguments are joined at run time and a pointer into such
  // a temporary would dangle. The codes expected are 2 for a bad command line, 3 for a script that
  // does not read and 4 for a file that cannot be written.
  struct Case {
    std::string args;
    int code;
    std::string message;  // in stderr (in stdout for help)
  } cases[] = {
      // Help for each command, with the exit codes.
      {"--help", 0, "Exit codes:"},
      {"ride --help", 0, "--control"},
      {"pose-stand --help", 0, "--state"},
      // Good lines.
      {ride + "--duration 0.5" + toTele, 0, ""},
      {"ride --map 1 --bike 3 --duration 0.5" + toTele, 0, ""},
      {"--headless --scene MAP_TEST --duration 0.5", 0, ""},
      {"--headless --map MAP_TEST --bike 1 --duration 0.5 --auto-reset -1", 0, ""},  // a map by name in the game too
      {"--headless --map 1 --duration 0.5 --autopilot cruise:20 --crash-at 0.2 --trick-at 0.1", 0, ""},
      // Numbers: finite, in range, with the run's length.
      {ride + "--duration 0" + toTele, 2, "--duration: 0 is outside"},
      {ride + "--duration -3" + toTele, 2, "--duration: -3 is outside"},
      {ride + "--duration nan" + toTele, 2, "--duration: not a finite number: nan"},
      {ride + "--duration inf" + toTele, 2, "--duration: not a finite number: inf"},
      {"--headless --duration -1", 2, "--duration: -1 is outside"},
      {"--headless --duration NaN", 2, "not a finite number"},
      {"--screenshot x.png --at inf", 2, "--at: not a finite number: inf"},
      {"--screenshot x.png --at 4 --duration 2", 2, "--at 4 s is past the run's --duration 2 s"},
      {"--at 1", 2, "--at requires --screenshot"},
      {"--headless --screenshot x.png", 2, "excludes"},
      {"--width 10", 2, "--width"},
      {"--auto-reset nan", 2, "--auto-reset: not a finite number"},
      {"pose-stand --pitch 120", 2, "--pitch: 120 is outside 0..90 degrees"},
      {"pose-stand --lean inf", 2, "--lean: not a finite number"},
      {ride + "--duration 1 --autopilot wheelie --crash-at -1" + toTele, 2, "--crash-at"},
      {ride + "--duration 1 --crash-at 1" + toTele, 2, "--crash-at requires --autopilot"},
      // What a map, scene or bike is.
      {"ride --map NOPE --bike 0 --duration 1" + toTele, 2, "--map: no map 'NOPE'"},
      {"ride --map ../etc --bike 0 --duration 1" + toTele, 2, "no map '../etc'"},
      {"ride --map GAME --bike 0 --duration 1" + toTele, 2, "no map 'GAME'"},
      {"--headless --map 7 --duration 1", 2, "no map '7'"},
      {"--headless --scene ../x --duration 1", 2, "--scene: no scene '../x'"},
      {"ride --map MAP_TEST --bike 99 --duration 1" + toTele, 2, "--bike: no bike 99"},
      {"--headless --bike 99 --duration 1", 2, "--bike: no bike 99"},
      {"ride --map MAP_TEST --bike -1 --duration 1" + toTele, 2, "--bike"},
      {"ride --map MAP_TEST --duration 1" + toTele, 2, "--bike is required"},
      {ride + "--duration 1", 2, "--telemetry is required"},
      {ride + "--duration 1 --autopilot loop" + toTele, 2, "--autopilot:"},
      {"--headless --autopilot cruise:fast --duration 1", 2, "cruise:fast"},
      {ride + "--duration 1 --control file.txt", 2, "--control takes '-'"},
      {ride + "--duration 1 --script a.csv --autopilot wheelie" + toTele, 2, "excludes"},
      {"--flying", 2, "--flying"},
      {"pose-stand --duration 1 --headless --state Flying", 2, "--state: no rider state Flying"},
      // Scripts that do not read.
      {ride + "--duration 1 --script " + (dir / "none.csv").string() + toTele, 3, "script not found"},
      {ride + "--duration 1 --script " + badHeader + toTele, 3, "the header must be"},
      {ride + "--duration 1 --script " + badCell + toTele, 3, "line 2: throttle is not a finite number: 'full'"},
      {ride + "--duration 1 --script " + backwards + toTele, 3, "line 3: times out of order"},
      {ride + "--duration 1 --script " + tooMuch + toTele, 3, "line 2: throttle 3 is outside -1..1"},
      // Files that cannot be written.
      {ride + "--duration 1 --telemetry " + (dir / "no" / "such" / "t.csv").string(), 4, "--telemetry: cannot write"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // EXPECT rather than ASSERT, so one failing case does not hide those after it; the trace above
    // names the command line.
    EXPECT_EQ(RunBinary("", c.args), c.code) << err;
    const std::string& where = c.code == 0 && c.args.find("--help") != std::string::npos ? out : err;
    // An empty message is found in any text, so the good lines are judged by their exit code
    // alone.
    EXPECT_NE(where.find(c.message), std::string::npos) << where;
  }
}

}  // namespace
