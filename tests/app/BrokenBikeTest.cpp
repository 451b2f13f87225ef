// A bike that cannot be built stops the ride with a message and exit code 3, in the ride tool,
// in the headless game and in a window (where the message is also on screen); never a ride with
// no bike that exits 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/render/Texture.h"
#include "tests/app/BinaryRun.h"

namespace {

class BrokenBike : public zeltest::BinaryRunTest {
 protected:
  void SetUp() override {
    BinaryRunTest::SetUp();
    // An asset folder in front of the game's own, whose bike list names broken templates.
    std::filesystem::create_directories(dir / "assets" / "garage");
    std::filesystem::create_directories(dir / "assets" / "bikes");
    Write("assets/garage/GarageData.json",
          R"({"bikes": [{"nomeMoto": "Garbled", "prefabGame": "bikes/garbled.json", "mostrarAd": false},
                        {"nomeMoto": "No controller", "prefabGame": "bikes/empty.json", "mostrarAd": false},
                        {"nomeMoto": "Missing", "prefabGame": "bikes/missing.json", "mostrarAd": false}]})");
    Write("assets/bikes/garbled.json", "{ \"name\": \"Garbled\", \"children\": [ ");
    Write("assets/bikes/empty.json", R"({"name": "Empty"})");
    env = "ZELVARRA_ASSETS=" + (dir / "assets").string() + ":" + ZEL_TEST_ASSET_DIR + "/../../assets:" +
          ZEL_BINARY_DIR + "/generated";
  }
  std::string env;
};

TEST_F(BrokenBike, StopsTheRideWithAMessageAndCode3) {
  const std::string tele = (dir / "t.csv").string();
  struct Case {
    std::string args, message;
  } cases[] = {
      {"ride --map MAP_TEST --bike 0 --duration 1 --telemetry " + tele, "bike 0 cannot be built: bikes/garbled.json"},
      {"ride --map MAP_TEST --bike 1 --duration 1 --telemetry " + tele, "bike 1 cannot be built: bikes/empty.json"},
      {"ride --map MAP_TEST --bike 2 --duration 1 --telemetry " + tele, "bike 2 cannot be built"},
      {"--headless --map 0 --bike 0 --duration 5", "bike 0 cannot be built"},
      {"--headless --map 1 --bike 1 --duration 5", "bike 1 cannot be built"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(RunBinary(env, c.args), 3) << err;
    EXPECT_NE(err.find("zelvarra: " + c.message), std::string::npos) << err;
    EXPECT_TRUE(LinesWith("speed=").empty()) << "no ride goes on without a bike\n" << out;
  }
}

TEST_F(BrokenBike, WindowShowsTheMessage) {
  const std::string png = (dir / "shot.png").string();
  EXPECT_EQ(RunBinary("SDL_VIDEODRIVER=offscreen " + env, "--map 0 --bike 0 --screenshot " + png + " --at 1"), 3)
      << err;
  EXPECT_NE(err.find("bike 0 cannot be built"), std::string::npos) << err;
  std::ifstream f(png, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto img = zel::Texture::Decode(bytes);
  ASSERT_TRUE(img) << img.error();
  const int w = img.value()->width(), h = img.value()->height();
  auto px = img.value()->GetPixels();
  // The message panel across the middle: dark red, with light text on it.
  int panel = 0, text = 0, total = 0;
  for (int y = h * 42 / 100; y < h * 58 / 100; y += 2)
    for (int x = w * 15 / 100; x < w * 85 / 100; x += 2) {
      const zel::Color c = px[static_cast<size_t>(y) * w + x];
      ++total;
      if (c.r < 0.25f && c.g < 0.1f && c.b < 0.1f) ++panel;
      if (c.r > 0.8f && c.g > 0.8f && c.b > 0.8f) ++text;
    }
  EXPECT_GT(panel, total / 2);
  EXPECT_GT(text, 50);
}

}  // namespace
