// The skin editor in a real (offscreen, software) GL context: a shirt of one solid colour must land
// on the shirt area of the saved "customSkin" and nowhere else, which keeps the composition
// layout, the composing camera and the read-back honest together.
// ZEL_SKIN_SHOTS=dir keeps the edit-mode capture and the composed texture.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "Scripts/Helpers/Utils.h"
#include "Scripts/SaveGame/SettingKeys.h"
#include "Scripts/SkinGen/SkinData.h"
#include "Scripts/SkinGen/SkinStorage.h"
#include "Scripts/Zelvarra/Player/RiderLayout.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/device/DataFolder.h"
#include "platform/device/Device.h"
#include "tests/support/GameRenderFixture.h"

namespace {

namespace fs = std::filesystem;
namespace L = Zelvarra::RiderLayout;
using Zelvarra::SkinData;
using Zelvarra::SkinStorage;

class SkinComposeRenderTest : public zeltest::GameRenderTest<> {
 protected:
  SkinComposeRenderTest() : GameRenderTest("ZEL_SKIN_SHOTS") {}
  void SetUp() override {
    GameRenderTest::SetUp();
    dataDir = fs::temp_directory_path() / ("zel-skin-render-" + std::to_string(::getpid()));
    fs::remove_all(dataDir);
    fs::create_directories(dataDir / "Shirts");
    engine.GetSystem<zel::Device>().overrideDataPath = dataDir.string();
    engine.GetSystem<zel::Device>().dryRunUrls = true;
    engine.GetSystem<zel::Settings>().store().SetInt("adconsent", 1);
  }
  void TearDown() override { fs::remove_all(dataDir); }
  fs::path dataDir;
};

bool InRect(const L::Rect& r, float u, float v) { return u >= r.u0 && u < r.u1 && v >= r.v0 && v < r.v1; }

TEST_F(SkinComposeRenderTest, SolidShirtLandsOnTheShirtAreaOnly) {
  const zel::Color green(0.0f, 1.0f, 0.0f, 1.0f);
  zel::Texture shirt(256, 256, zel::TextureFormat::RGB8);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) shirt.SetPixel(x, y, green);
  const auto png = shirt.EncodeToPNG();
  const SkinData entry{"http://127.0.0.1/green.png", SkinData::HashOf("http://127.0.0.1/green.png")};
  std::ofstream(dataDir / "Shirts" / entry.hash, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  auto& store = engine.GetSystem<zel::Settings>().store();
  store.SetString(Zelvarra::SettingKeys::kShirtsData, Zelvarra::Utils::ToJson(std::vector<SkinData>{entry}));
  store.SetInt(Zelvarra::SettingKeys::kCurrentShirt, 0);

  ASSERT_TRUE(engine.scenes().LoadSceneNow("MENU"));
  engine.Frame(1.0f / 60.0f);
  SkinStorage* s = nullptr;
  for (zel::Node* r : engine.scenes().GetScene("MENU")->RootNodes())
    if (!s) s = r->GetComponentInChildren<SkinStorage>(true);
  ASSERT_NE(s, nullptr);
  s->EnterEditMode();
  for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60.0f);
  Capture("skins_edit.png");
  s->ExitEditMode();

  auto bytes = zel::ReadWholeFile((dataDir / "customSkin").string());
  ASSERT_TRUE(bytes);
  if (const char* dir = std::getenv("ZEL_SKIN_SHOTS")) fs::copy_file(dataDir / "customSkin", fs::path(dir) / "customSkin.png", fs::copy_options::overwrite_existing);
  // 8-bit RGB: the IHDR's bit depth and colour type.
  ASSERT_GT(bytes.value().size(), 26u);
  EXPECT_EQ(static_cast<int>(bytes.value()[24]), 8);
  EXPECT_EQ(static_cast<int>(bytes.value()[25]), 2);
  auto skin = zel::Texture::Decode(std::vector<uint8_t>(bytes.value().begin(), bytes.value().end()));
  ASSERT_TRUE(skin);
  ASSERT_EQ(skin.value()->width(), 1024);
  ASSERT_EQ(skin.value()->height(), 1024);
  // Read from its file: the loaded asset was drawn, and a drawn texture keeps no CPU pixels.
  auto stockBytes = zel::ReadWholeFile(engine.assets().Resolve("rider/rider_skin.png"));
  ASSERT_TRUE(stockBytes);
  auto stock = zel::Texture::Decode(std::vector<uint8_t>(stockBytes.value().begin(), stockBytes.value().end()));
  ASSERT_TRUE(stock);
  ASSERT_EQ(stock.value()->width(), 1024);

  // Every pixel, away from the area's one-pixel edge where the filter may blend.
  int wrongInside = 0, wrongOutside = 0;
  const float edge = 1.5f / 1024.0f;
  for (int y = 0; y < 1024; ++y)
    for (int x = 0; x < 1024; ++x) {
      const float u = (x + 0.5f) / 1024.0f, v = (y + 0.5f) / 1024.0f;
      const bool inside = InRect({L::kShirt.u0 + edge, L::kShirt.v0 + edge, L::kShirt.u1 - edge, L::kShirt.v1 - edge}, u, v);
      const bool outside = !InRect({L::kShirt.u0 - edge, L::kShirt.v0 - edge, L::kShirt.u1 + edge, L::kShirt.v1 + edge}, u, v);
      const zel::Color c = skin.value()->GetPixel(x, y);
      if (inside) {
        wrongInside += std::fabs(c.r) > 0.02f || std::fabs(c.g - 1.0f) > 0.02f || std::fabs(c.b) > 0.02f;
      } else if (outside) {
        const zel::Color o = stock.value()->GetPixel(x, y);
        wrongOutside += std::fabs(c.r - o.r) > 0.02f || std::fabs(c.g - o.g) > 0.02f || std::fabs(c.b - o.b) > 0.02f;
      }
    }
  EXPECT_EQ(wrongInside, 0) << "shirt pixels not the shirt's colour";
  EXPECT_EQ(wrongOutside, 0) << "pixels off the shirt area changed from the stock texture";
  // The rider wears the saved texture once the editor is closed.
  EXPECT_EQ(s->playerZelMat->mainTexture, s->generatedSkin.get());
}

}  // namespace
