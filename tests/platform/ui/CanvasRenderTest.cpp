#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/core/Engine.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/ui/ColorPicker.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"
#include "tests/support/OffscreenEngine.h"

using namespace zel;

namespace {

// The interface drawn by the real renderer (offscreen software GL) over an empty frame, read back.
class CanvasRender : public ::testing::Test {
 protected:
  CanvasRender() : engine(zeltest::OffscreenEngineSettings()), rs(engine.GetSystem<RenderSystem>()) {
    engine.assets().roots.insert(engine.assets().roots.begin(), ZEL_TEST_ASSET_DIR);
    RegisterRenderTypes();
    RegisterUiTypes();
    WindowSettings ws;
    ws.width = 960;  // a phone-like landscape frame
    ws.height = 540;
    ws.hidden = true;
    auto r = rs.OpenWindow(ws);
    openError = r ? "" : r.error();
  }
  void SetUp() override {
    if (!rs.HasGpu()) GTEST_SKIP() << "no GL context: " << openError;
  }
  Engine engine;
  RenderSystem& rs;
  std::string openError;
};

TEST_F(CanvasRender, SampleScreenDrawsItsPanelsAndControls) {
  auto& ui = engine.GetSystem<UiSystem>();
  ui.SetScreen(rs.ScreenSize());
  auto made = engine.Instantiate("ui/sample_screen.json");
  ASSERT_TRUE(made) << made.error();
  Node* root = made.value();
  rs.RequestCapture();
  engine.Frame(1.0f / 60.0f);  // the canvases reach the overlay at the end of the frame
  auto img = rs.TakeCapture();
  ASSERT_NE(img, nullptr);
  if (const char* out = std::getenv("ZEL_UI_SHOT")) {  // a picture for reviewing the style by eye
    auto png = img->EncodeToPNG();
    std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  }
  // Read-backs and the interface share the bottom-left origin. Points a little inside each
  // element's left edge miss the centred labels.
  auto inside = [&](const char* path, float fx, float fy) {
    Node* n = root->Find(path);
    EXPECT_NE(n, nullptr) << path;
    Rect2D r = n ? n->GetComponent<UiRect>()->ScreenRect() : Rect2D{};
    return img->GetPixel(static_cast<int>(r.x + r.w * fx), static_cast<int>(r.y + r.h * fy));
  };
  Color corner = img->GetPixel(2, 2);  // the backdrop's dark blue
  EXPECT_NEAR(corner.r, 0x12 / 255.0f, 0.03f);
  EXPECT_NEAR(corner.b, 0x1f / 255.0f, 0.03f);
  Color back = inside("Options/Back", 0.15f, 0.5f);  // the orange primary button
  EXPECT_GT(back.r, 0.8f);
  EXPECT_LT(back.b, 0.3f);
  Color on = inside("Options/Joystick/Box/Check", 0.5f, 0.5f);  // teal check of the toggle that is on
  EXPECT_GT(on.g, 0.6f);
  EXPECT_LT(on.r, 0.35f);
  Color off = inside("Options/Arrows/Box", 0.5f, 0.5f);  // no check: the box's own grey-blue
  EXPECT_NEAR(off.r, 0x3a / 255.0f, 0.05f);
  Color fill = inside("Loading", 0.3f, 0.5f), rest = inside("Loading", 0.9f, 0.5f);  // 65 % filled
  EXPECT_GT(fill.r, 0.8f);
  EXPECT_NEAR(rest.r, 0x3a / 255.0f, 0.05f);
  // The colour square is the exact saturation/value gradient of the picked hue, right way up.
  for (Vec2 f : {Vec2(0.75f, 0.75f), Vec2(0.25f, 0.6f), Vec2(0.9f, 0.2f)}) {
    Color got = inside("Picker/SatVal", f.x, f.y);
    Color want = HsvToRgb({RgbToHsv(Color(1, 0.478f, 0.102f, 1)).h, f.x, f.y});
    EXPECT_NEAR(got.r, want.r, 0.04f) << f.x << "," << f.y;
    EXPECT_NEAR(got.g, want.g, 0.04f);
    EXPECT_NEAR(got.b, want.b, 0.04f);
  }
  Color hueTop = inside("Picker/Hue", 0.2f, 0.83f), hueMid = inside("Picker/Hue", 0.2f, 0.5f);
  EXPECT_GT(hueTop.b, 0.9f);  // five sixths up: magenta
  EXPECT_GT(hueTop.r, 0.9f);
  EXPECT_GT(hueMid.b, 0.9f);  // half way: cyan
  EXPECT_GT(hueMid.g, 0.9f);
  // Drawn and gone: the overlay is cleared for the next frame.
  EXPECT_TRUE(rs.Overlay().quads().empty());
}

}  // namespace
