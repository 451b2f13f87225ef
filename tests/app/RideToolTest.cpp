// The ride tool through the zelvarra binary: a scripted ride writes its telemetry, bad input
// fails with a message.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class RideTool : public ::testing::Test {
 protected:
  void SetUp() override {
    exe = std::string(ZEL_BINARY_DIR) + "/app/zelvarra";
    ASSERT_TRUE(fs::exists(exe)) << "build the zelvarra target first: " << exe;
    dir = fs::temp_directory_path() / ("zel_ridetool_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  /// Exit status of the tool with these arguments; stderr is kept in `err`.
  int Run(const std::string& args) {
    const std::string errFile = (dir / "stderr.txt").string();
    const std::string cmd = exe + " --headless " + args + " >/dev/null 2>" + errFile;
    int rc = std::system(cmd.c_str());
    std::ifstream f(errFile);
    std::stringstream ss;
    ss << f.rdbuf();
    err = ss.str();
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
  std::vector<std::string> Lines(const std::string& path) {
    std::ifstream f(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(f, l);) out.push_back(l);
    return out;
  }
  std::string exe, err;
  fs::path dir;
};

TEST_F(RideTool, ScriptedRideWritesOneRowPerStep) {
  const std::string script = Write("in.csv", "t,throttle,steering,wheelie,revving\n0,1,0,0,0\n2,0,0.5,0,0\n");
  const std::string out = (dir / "tele.csv").string();
  ASSERT_EQ(Run("--map MAP_TEST --bike 0 --duration 3 --script " + script + " --telemetry " + out), 0) << err;
  auto lines = Lines(out);
  ASSERT_EQ(lines.size(), 1u + 150u);  // 3 s of 0.02 s steps
  EXPECT_EQ(lines[0],
            "t,x,y,z,speedKmh,currGear,currentGear,visualGear,rpmN,in_acceleration,in_steering,in_wheelie,"
            "onWheelie,wheelieAngle,leanAngle,crashed");
  // The bike moved forward under throttle and then steers.
  std::stringstream last(lines.back());
  std::vector<float> v;
  for (std::string cell; std::getline(last, cell, ',');) v.push_back(std::stof(cell));
  ASSERT_EQ(v.size(), 16u);
  EXPECT_NEAR(v[0], 3.0f, 1e-3f);
  EXPECT_GT(v[3], 5.0f);
  EXPECT_GT(v[4], 10.0f);
  EXPECT_NEAR(v[10], 0.5f, 1e-3f);
}

TEST_F(RideTool, AutopilotCruiseRuns) {
  const std::string out = (dir / "tele.csv").string();
  ASSERT_EQ(Run("--map MAP_TEST --bike 0 --duration 8 --autopilot cruise:40 --telemetry " + out), 0) << err;
  auto lines = Lines(out);
  ASSERT_EQ(lines.size(), 401u);
  std::stringstream last(lines.back());
  std::vector<float> v;
  for (std::string cell; std::getline(last, cell, ',');) v.push_back(std::stof(cell));
  EXPECT_NEAR(v[4], 40.0f, 5.0f);
}

TEST_F(RideTool, BadInputFailsWithAMessage) {
  const std::string out = (dir / "tele.csv").string();
  const std::string badHeader = Write("bad1.csv", "time,throttle\n0,1\n");
  const std::string badCell = Write("bad2.csv", "t,throttle,steering,wheelie,revving\n0,full,0,0,0\n");
  const std::string backwards = Write("bad3.csv", "t,throttle,steering,wheelie,revving\n1,1,0,0,0\n0.5,0,0,0,0\n");
  struct Case {
    std::string args, message;
  } cases[] = {
      {"--map NOPE --bike 0 --duration 1 --telemetry " + out, "NOPE"},
      {"--map ../etc --bike 0 --duration 1 --telemetry " + out, "mapa"},
      {"--map MAP_TEST --bike 99 --duration 1 --telemetry " + out, "moto 99"},
      {"--map MAP_TEST --bike -1 --duration 1 --telemetry " + out, "moto -1"},
      {"--map MAP_TEST --bike 0 --duration 1 --script " + (dir / "none.csv").string() + " --telemetry " + out,
       "roteiro"},
      {"--map MAP_TEST --bike 0 --duration 1 --script " + badHeader + " --telemetry " + out, "cabeçalho"},
      {"--map MAP_TEST --bike 0 --duration 1 --script " + badCell + " --telemetry " + out, "linha 2"},
      {"--map MAP_TEST --bike 0 --duration 1 --script " + backwards + " --telemetry " + out, "linha 3"},
      {"--map MAP_TEST --bike 0 --duration 1 --autopilot loop --telemetry " + out, "loop"},
      {"--map MAP_TEST --bike 0 --duration 1 --autopilot cruise:fast --telemetry " + out, "cruise:fast"},
      {"--map MAP_TEST --bike 0 --duration 0 --telemetry " + out, "duration"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(Run(c.args), 0) << c.args;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.args << "\n" << err;
  }
}

}  // namespace
