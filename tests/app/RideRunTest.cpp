// The game binary started straight into a ride: headless with the autopilot it crashes on
// purpose, the rider goes to the ragdoll, the fall screen shows, reset puts the bike on the
// nearest respawn point for one heart and the ride goes on; offscreen it renders the ride with
// its HUD.
#include <gtest/gtest.h>

#include "tests/app/BinaryRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/render/Texture.h"

namespace {


class RideRun : public zeltest::BinaryRunTest {
 protected:
  int Run(const std::string& env, const std::string& args) { return RunBinary(env, args); }
};

struct Vec {
  float x, y, z;
};
float Dist(Vec a, Vec b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)); }
/// The n-th "(x, y, z)" triple in a line.
Vec Triple(const std::string& line, int n) {
  static const std::regex re(R"(\((-?[0-9.]+), (-?[0-9.]+), (-?[0-9.]+)\))");
  auto it = std::sregex_iterator(line.begin(), line.end(), re);
  for (int i = 0; i < n && it != std::sregex_iterator(); ++i) ++it;
  if (it == std::sregex_iterator()) return {NAN, NAN, NAN};
  return {std::stof((*it)[1]), std::stof((*it)[2]), std::stof((*it)[3])};
}

TEST_F(RideRun, HeadlessRideCrashesResetsOnTheNearestPointAndRidesOn) {
  ASSERT_EQ(Run("", "--headless --map 0 --bike 0 --duration 12 --autopilot cruise:20 --crash-at 1.5 --auto-reset 1"),
            0)
      << err;
  // One status line per second of game time.
  EXPECT_EQ(LinesWith("speed=").size(), 12u) << out;

  auto crash = LinesWith("crash at");
  ASSERT_EQ(crash.size(), 1u) << out;
  EXPECT_NE(crash[0].find("rider on ragdoll=yes"), std::string::npos) << crash[0];
  EXPECT_NE(crash[0].find("controls hidden=yes"), std::string::npos) << crash[0];
  auto fall = LinesWith("fall screen at");
  ASSERT_EQ(fall.size(), 1u) << out;
  EXPECT_NE(fall[0].find("hearts=8"), std::string::npos);

  auto reset = LinesWith("reset pressed");
  ASSERT_EQ(reset.size(), 1u) << out;
  auto after = LinesWith("after reset");
  ASSERT_EQ(after.size(), 1u);
  EXPECT_NE(after[0].find("hearts=7, fall screen=hidden"), std::string::npos) << after[0];
  auto again = LinesWith("riding again");
  ASSERT_EQ(again.size(), 1u) << out;
  // Back on the respawn point nearest to where the bike lay.
  EXPECT_LT(Dist(Triple(again[0], 0), Triple(reset[0], 1)), 0.3f) << reset[0] << "\n" << again[0];

  // The last second: riding, one heart fewer.
  auto status = LinesWith("speed=");
  const std::string& last = status.back();
  EXPECT_NE(last.find("crashed=no hearts=7"), std::string::npos) << last;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(last, m, std::regex(R"(speed=\s*(-?[0-9.]+))")));
  EXPECT_GT(std::stof(m[1]), 5.0f) << last;
}

TEST_F(RideRun, BadMapOrBikeFailsWithAMessage) {
  struct Case {
    const char* args;
    const char* message;
  };
  for (const Case& c : {Case{"--map 7", "no map '7'"}, Case{"--bike 99", "no bike 99"}, Case{"--bike -1", "--bike"},
                        Case{"--autopilot loop", "loop"}}) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(Run("", std::string("--headless --duration 1 ") + c.args), 2);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

TEST_F(RideRun, OffscreenShotShowsTheRideWithItsHud) {
  const std::string png = (dir / "ride.png").string();
  // Adverts answered on an earlier launch: no consent form over the ride.
  ASSERT_EQ(Run("", "settings set adconsent 1"), 0) << err;
  ASSERT_EQ(Run("SDL_VIDEODRIVER=offscreen", "--map 0 --bike 0 --autopilot cruise:20 --screenshot " + png + " --at 3"), 0)
      << err;
  std::ifstream f(png, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto img = zel::Texture::Decode(bytes);
  ASSERT_TRUE(img) << img.error();
  const int w = img.value()->width(), h = img.value()->height();
  ASSERT_GT(w, 0);
  auto px = img.value()->GetPixels();  // bottom row first
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * w + x]; };

  // Not one flat colour: sky, ground and bike differ.
  int differing = 0;
  const zel::Color first = at(0, 0);
  for (int y = 0; y < h; y += 7)
    for (int x = 0; x < w; x += 7) {
      const zel::Color c = at(x, y);
      if (std::abs(c.r - first.r) + std::abs(c.g - first.g) + std::abs(c.b - first.b) > 0.1f) ++differing;
    }
  EXPECT_GT(differing, (w / 7) * (h / 7) / 10);

  // The speedometer at the top centre: bright text pixels on its dark plate.
  int bright = 0;
  for (int y = h - h * 180 / 1080; y < h - h * 30 / 1080; ++y)
    for (int x = w / 2 - w * 160 / 1920; x < w / 2 + w * 160 / 1920; ++x) {
      const zel::Color c = at(x, y);
      if (c.r > 0.85f && c.g > 0.85f && c.b > 0.85f) ++bright;
    }
  EXPECT_GT(bright, 30);
}

}  // namespace
