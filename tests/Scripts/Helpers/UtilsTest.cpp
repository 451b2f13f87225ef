/*
 * Checks the Utils helpers against fixed expected values: rounding, JSON text, money strings,
 * cached waits, node lists, canvas-to-world positions and texture scaling. The plain tests call
 * the helpers without an engine. The two fixtures start from an engine: one runs a frame so a
 * component can clear a node's children, the other sets up a canvas with one element that its
 * tests move around. Cameras are added by the tests themselves, because having none is a case of
 * its own.
 */
#include <gtest/gtest.h>

#include "Scripts/Helpers/Utils.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/EngineFixture.h"

using namespace Zelvarra;

namespace {

struct Skin {
  std::string link;
  std::string hash;
  // The order here is the order of the keys in the expected JSON text, so swapping the two breaks
  // the string comparison.
  ZEL_FIELDS(link, hash)
};

TEST(Utils, RoundF2HalvesToEvenInSinglePrecision) {
  struct Case { float in, out; } cases[] = {
      {1.005f, 1.0f},     // 1.005f * 100 is exactly 100.5 in floats: to the even 100
      {0.125f, 0.12f},    // 12.5 to 12
      {-2.675f, -2.68f},  // -267.5 to -268
      {0.135f, 0.14f},
      {3.14159f, 3.14f},
      {0.0f, 0.0f},
  };
  // The comparison allows only a few float steps, far less than 0.01, so a half rounded the wrong
  // way, 0.13 for 0.12, still fails.
  for (auto& c : cases) EXPECT_FLOAT_EQ(Utils::RoundF2(c.in), c.out) << c.in;
  zel::Vec3 v = Utils::RoundV3({1.005f, 0.125f, -2.675f});
  EXPECT_FLOAT_EQ(v.z, -2.68f);
}

TEST(Utils, ArrayJsonWrapper) {
  EXPECT_EQ(Utils::ToJson(std::vector<Skin>{}), R"({"Items":[]})");
  EXPECT_TRUE(Utils::FromJson<Skin>(R"({"Items":[]})").empty());
  std::vector<Skin> skins{{"http://a/1.png", "ab12"}, {"http://b/2.png", "cd34"}};
  std::string text = Utils::ToJson(skins);
  EXPECT_EQ(text, R"({"Items":[{"link":"http://a/1.png","hash":"ab12"},{"link":"http://b/2.png","hash":"cd34"}]})");
  auto back = Utils::FromJson<Skin>(text);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].hash, "cd34");
  EXPECT_NE(Utils::ToJson(skins, true).find('\n'), std::string::npos);
  // Starts as true so that the false below can only have come from the call.
  bool ok = true;
  // A wrong type under Items gives the same empty vector as a truly empty list; only the flag
  // tells the two apart.
  EXPECT_TRUE(Utils::FromJson<Skin>("{\"Items\": 5}", &ok).empty());
  EXPECT_FALSE(ok);
}

TEST(Utils, WaitsAreCachedPerDuration) {
  // Addresses are compared, not values: an equal duration must give back the very same object.
  EXPECT_EQ(&Utils::GetWait(0.1f), &Utils::GetWait(0.1f));
  EXPECT_NE(&Utils::GetWait(0.1f), &Utils::GetWait(0.2f));
  EXPECT_FLOAT_EQ(Utils::GetWait(0.2f).seconds, 0.2f);
}

TEST(Utils, ToBRL) {
  EXPECT_EQ(Utils::ToBRL(0), "R$\u00A00,00");
  // The amount is in whole units, not hundredths: 1234 gives 1.234,00. The space after the symbol
  // is a no-break one.
  EXPECT_EQ(Utils::ToBRL(1234), "R$\u00A01.234,00");
  EXPECT_EQ(Utils::ToBRL(1234567), "R$\u00A01.234.567,00");
  EXPECT_EQ(Utils::ToBRL(-50), "-R$\u00A050,00");
}

class UtilsNodes : public zeltest::EngineTest {};

TEST_F(UtilsNodes, RenameAndDeleteAllChildren) {
  zel::Node* t = engine.CreateNode("list");
  // Thirteen children take the index to two digits, so both 000 and 012 show the padding to three.
  for (int i = 0; i < 13; ++i) t->CreateChild("x");
  Utils::RenameAllChildren(t, "Item");
  EXPECT_EQ(t->Child(0)->name, "Item_000");
  EXPECT_EQ(t->Child(12)->name, "Item_012");
  class Clearer : public zel::Behaviour {
   public:
    zel::Node* list = nullptr;
    void OnUpdate() override {
      if (list) Utils::DeleteAllChildren(list);
      // Dropping the pointer makes the deletion happen once, on the first update.
      list = nullptr;
    }
  };
  engine.CreateNode("c")->AddComponent<Clearer>()->list = t;
  engine.Frame(0.016f);
  EXPECT_EQ(t->ChildCount(), 0u);
}

class UtilsScreen : public zeltest::EngineTest {
 protected:
  UtilsScreen() {
    // Both screen sizes equal the canvas's reference resolution, so one canvas unit is one pixel.
    engine.GetSystem<zel::UiSystem>().SetScreen({1280, 720});
    engine.GetSystem<zel::RenderSystem>().headlessScreenSize = {1280, 720};
    zel::Node* canvas = engine.CreateNode("Canvas");
    canvas->AddComponent<zel::Canvas>()->referenceResolution = {1280, 720};
    zel::Node* n = canvas->CreateChild("Element");
    element = n->AddComponent<zel::UiRect>();
    // With both anchors in the bottom left corner, anchoredPosition counts from there and
    // sizeDelta is the element's full size.
    element->anchorMin = element->anchorMax = {0, 0};
    element->sizeDelta = {100, 50};
  }
  zel::Camera* MakeCamera(zel::Vec3 pos, float yaw) {
    zel::Node* n = engine.CreateNode("Cam");
    n->SetPositionAndRotation(pos, zel::AngleAxis(yaw, zel::kUp));
    auto* c = n->AddComponent<zel::Camera>();
    c->fieldOfView = 60;
    return c;
  }
  zel::UiRect* element = nullptr;
};

TEST_F(UtilsScreen, WorldPositionOfCanvasElement) {
  // No camera: the element's pivot on the screen.
  element->anchoredPosition = {300, 200};
  // An off-centre pivot tells the pivot from the middle: the 100 x 50 element's centre would be at
  // (350, 175), not (300, 200).
  element->pivot = {0, 1};
  zel::Vec2 p = Utils::GetWorldPositionOfCanvasElement(*element);
  EXPECT_NEAR(p.x, 300, 1e-3f);
  EXPECT_NEAR(p.y, 200, 1e-3f);

  // A camera 10 m in front of the plane, looking at it: the screen's centre is the origin, the
  // right edge's middle tan(30°) × 10 × 16/9 to the right.
  MakeCamera({0, 0, -10}, 0);
  element->pivot = {0.5f, 0.5f};
  // In numbers, the right edge lies at about 10.26 and the top edge at about 5.77.
  struct Case { zel::Vec2 at, world; } cases[] = {
      {{640, 360}, {0, 0}},
      {{1280, 360}, {10 * std::tan(30 * zel::kDeg2Rad) * 16 / 9.0f, 0}},
      {{640, 720}, {0, 10 * std::tan(30 * zel::kDeg2Rad)}},
  };
  for (auto& c : cases) {
    element->anchoredPosition = c.at;
    p = Utils::GetWorldPositionOfCanvasElement(*element);
    EXPECT_NEAR(p.x, c.world.x, 1e-3f) << c.at.x << "," << c.at.y;
    EXPECT_NEAR(p.y, c.world.y, 1e-3f) << c.at.x << "," << c.at.y;
  }
}

TEST_F(UtilsScreen, WorldPositionIsZeroWhenTheRayMissesThePlane) {
  // Facing away from the plane, and looking along it.
  for (float yaw : {180.0f, 90.0f}) {
    zel::Camera* cam = MakeCamera({0, 0, -10}, yaw);
    // At the screen's centre the ray is the camera's own forward direction, so yaw alone decides
    // whether it meets the plane.
    element->anchoredPosition = {640, 360};
    zel::Vec2 p = Utils::GetWorldPositionOfCanvasElement(*element);
    EXPECT_EQ(p, zel::Vec2(0, 0)) << yaw;
    // Removed at once, so the next pass has only its own camera.
    engine.DestroyImmediate(cam->node());
  }
}

TEST_F(UtilsScreen, ResizeScalesThePicture) {
  // 2 x 2: red, green on the bottom row, blue, white on the top.
  zel::Texture src(2, 2);
  src.SetPixels({{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}});
  auto big = Utils::Resize(engine, src, 4, 4);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->width(), 4);
  EXPECT_EQ(big->height(), 4);
  EXPECT_EQ(big->format(), zel::TextureFormat::RGBA8);
  EXPECT_TRUE(big->mipmaps());
  // Corners keep their source colour; between them the colours blend.
  EXPECT_EQ(big->GetPixel(0, 0), zel::Color(1, 0, 0, 1));
  EXPECT_EQ(big->GetPixel(3, 3), zel::Color(1, 1, 1, 1));
  // The second pixel of the bottom row lies between red and green, nearer to red; linear blending
  // would give about 0.75 red and 0.25 green.
  const zel::Color mid = big->GetPixel(1, 0);
  EXPECT_GT(mid.r, 0.5f);
  EXPECT_GT(mid.g, 0.1f);
  // Down to one pixel: the average.
  auto one = Utils::Resize(engine, src, 1, 1);
  ASSERT_TRUE(one);
  const zel::Color avg = one->GetPixel(0, 0);
  // Each colour channel is full in two of the four source pixels, red in the red and the white
  // one, hence 2 / 4 = 0.5.
  EXPECT_NEAR(avg.r, 0.5f, 0.01f);
  EXPECT_NEAR(avg.g, 0.5f, 0.01f);
  EXPECT_NEAR(avg.b, 0.5f, 0.01f);
  // No size: no texture.
  EXPECT_FALSE(Utils::Resize(engine, src, 0, 4));
  EXPECT_FALSE(Utils::Resize(engine, src, 4, -1));
}

}  // namespace
