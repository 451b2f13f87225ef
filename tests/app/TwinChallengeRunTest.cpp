// The twin challenge done as a player does it, through the binary: the challenge bike stored, the
// rider at the keys (on/off, 0.2 s late) rides through the marker on both wheels, then holds one
// wheelie for more than a minute on a course that stays on the map and does trick A and trick B
// in it; the challenge file then carries the completed status and the garage lets the reward
// bike be chosen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tests/app/BinaryRun.h"

namespace {

namespace fs = std::filesystem;

std::string Point(float x, float z) {
  char s[32];
  std::snprintf(s, sizeof s, "%.1f,%.1f ", x, z);
  return s;
}

/// `count` points of a circle, from `fromDeg` (0 = +x, 90 = +z) in steps of `stepDeg`.
std::string Arc(float cx, float cz, float r, float fromDeg, float stepDeg, int count) {
  std::string s;
  for (int k = 0; k < count; ++k) {
    const float a = (fromDeg + stepDeg * static_cast<float>(k)) * 3.14159265f / 180.0f;
    s += Point(cx + r * std::cos(a), cz + r * std::sin(a));
  }
  return s;
}

// The neighbourhood: from the start beside the central square into it, round the fountain on
// both wheels through the marker (south of it), out by the west side, down the start street to
// its south end, round in the junction there and north again: the wheelie is ridden up the whole
// street, 340 m of it, at a walking-pace wheelie.
std::string NeighbourhoodCourse() {
  return "2,20 6,27 11,29 15.5,27.5 " + Arc(30, 30, 15, 210, 20, 14) +
         "9,30 3,25 -2,16 -2,0 -2,-60 -2,-120 -2,-162 -2,-174 0,-181 3,-183 6,-180 6,-174 3,-166 2,-155 2,-100 "
         "2,-40 2,20 2,80 2,140 2,185";
}

// The circuit: the lap from the start line, both turns ridden on their centre line (110 m radius).
std::string CircuitLap() {
  return "0,100 0,200 0,270 " + Arc(110, 280, 110, 165, -15, 12) + "220,200 220,0 220,-200 220,-270 " +
         Arc(110, -280, 110, -15, -15, 12) + "0,-200 0,-100 0,0";
}

class TwinChallengeRun : public zeltest::BinaryRunTest {
 protected:
  std::string Data() const { return (dir / "data").string(); }
  /// Byte 768 of the challenge file, or -1 when it is missing or not 1024 bytes long.
  int Status() const {
    std::ifstream f(dir / "data" / "newsave.bin", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return bytes.size() == 1024 ? static_cast<unsigned char>(bytes[768]) : -1;
  }
  /// The challenge's progress lines ("Desafio: N de 3") in the order logged.
  std::string Progress() const {
    std::string states;
    static const std::regex re(R"(Desafio: ([0-3]) de 3)");
    for (auto it = std::sregex_iterator(err.begin(), err.end(), re); it != std::sregex_iterator(); ++it)
      states += (*it)[1].str();
    return states;
  }
  /// Garage by keys: from the menu into the showroom, on to the reward bike, Enter on it.
  int ChooseRewardBike() {
    std::string keys = "--press 3:Left --press 3.3:Enter";
    float t = 3.8f;
    for (int i = 0; i < 10; ++i, t += 0.3f) keys += " --press " + std::to_string(t) + ":Right";
    keys += " --press " + std::to_string(t) + ":Enter";
    return RunBinary("", "--headless --duration 9 --data-dir " + Data() + " " + keys);
  }
  int StoredBike() {
    if (RunBinary("", "settings get bikeindex --data-dir " + Data()) != 0) return -1;
    return std::atoi(out.c_str());
  }
};

TEST_F(TwinChallengeRun, OneWheelieOfAMinuteWithBothTricksOnEachMapCompletesItAndUnlocksTheRewardBike) {
  struct Case {
    const char* map;
    std::string ride;
    // Where the bike must stay (m): the course never leaves the map's roads and square.
    float minX, maxX, minZ, maxZ;
  } cases[] = {
      {"neighbourhood",
       "--map 0 --duration 152 --lift-at 84 --lift-kmh 16 --trick-at 95:A --trick-at 115:B --route '" +
           NeighbourhoodCourse() + "' --loop-from 4",
       -8, 52, -188, 188},
      {"circuit", "--map 1 --duration 70 --lift-at 4 --trick-at 15:A --trick-at 30:B --route '" + CircuitLap() +
                      "' --loop-from 0",
       -12, 240, -410, 410},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map);
    fs::remove_all(dir / "data");
    // Before the ride the garage keeps the reward bike locked: Enter on it chooses nothing.
    ASSERT_EQ(ChooseRewardBike(), 0) << err;
    EXPECT_EQ(StoredBike(), 0);
    EXPECT_EQ(Status(), 32);

    ASSERT_EQ(RunBinary("", "settings set bikeindex 9 --data-dir " + Data()), 0) << err;
    ASSERT_EQ(RunBinary("", "--headless --data-dir " + Data() + " --bike 9 --autopilot person " + c.ride), 0) << err;
    EXPECT_TRUE(LinesWith("crash at").empty()) << out;
    EXPECT_FALSE(LinesWith(": TrickA").empty()) << out;
    EXPECT_FALSE(LinesWith(": TrickB").empty()) << out;
    // Armed by the marker before the wheelie (else nothing is logged), then one goal after
    // another in the same wheelie: ending it would have started over from 0.
    EXPECT_EQ(Progress().substr(0, 4), "0123") << err;
    EXPECT_EQ(Status(), 73);

    static const std::regex at(R"(at=\((-?[0-9.]+), (-?[0-9.]+)\))");
    for (const std::string& line : LinesWith("speed=")) {
      std::smatch m;
      ASSERT_TRUE(std::regex_search(line, m, at)) << line;
      const float x = std::stof(m[1]), z = std::stof(m[2]);
      EXPECT_TRUE(x >= c.minX && x <= c.maxX && z >= c.minZ && z <= c.maxZ) << line;
    }

    ASSERT_EQ(ChooseRewardBike(), 0) << err;
    EXPECT_EQ(StoredBike(), 10);
  }
}

}  // namespace
