// A texture's CPU pixels after upload: freed unless the texture is readable, and never read as
// if they were still there.
#include <functional>

#include "tests/platform/render/RenderFixture.h"

using namespace zel;

namespace {

class TexturePixelsRenderTest : public zeltest::RenderTest {
 protected:
  /// The colour `src` draws as, through a scaled blit into a small target and a read-back.
  Color Drawn(const Texture& src) {
    RenderTexture* rt = rs.GetTemporary(8, 8, 0);
    rs.Blit(&src, rt);
    auto out = rs.ReadTarget(rt);
    rs.ReleaseTemporary(rt);
    return out->GetPixel(4, 4);
  }
  static bool Near(const Color& a, const Color& b) {
    return std::fabs(a.r - b.r) < 0.02f && std::fabs(a.g - b.g) < 0.02f && std::fabs(a.b - b.b) < 0.02f;
  }
  static std::unique_ptr<Texture> Solid(const Color& c) {
    auto t = std::make_unique<Texture>(4, 4);
    t->SetPixels(std::vector<Color>(16, c));
    return t;
  }
  const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
};

TEST_F(TexturePixelsRenderTest, AnUnreadableTextureDrawsAfterItsPixelsAreFreedAndRefusesToReadThem) {
  auto t = Solid(red);
  EXPECT_TRUE(Near(Drawn(*t), red));
  EXPECT_TRUE(t->pixelsReleased());
  EXPECT_TRUE(t->data().empty());
  // Drawn again (and again uploaded with no pixels to send: nothing changes).
  t->Apply();
  EXPECT_TRUE(Near(Drawn(*t), red));
  // Reads and one-pixel edits fail clearly instead of giving or writing stale memory.
  EXPECT_TRUE(Near(t->GetPixel(1, 1), Color(1, 0, 1, 1)));
  EXPECT_TRUE(t->GetPixels().empty());
  EXPECT_TRUE(t->EncodeToPNG().empty());
  t->SetPixel(1, 1, green);
  t->Apply();
  EXPECT_TRUE(t->pixelsReleased());
  EXPECT_TRUE(Near(Drawn(*t), red));
}

TEST_F(TexturePixelsRenderTest, AReadableTextureKeepsItsPixelsAndEditsAfterDrawingShow) {
  auto t = Solid(red);
  t->readable = true;
  EXPECT_TRUE(Near(Drawn(*t), red));
  EXPECT_FALSE(t->pixelsReleased());
  EXPECT_TRUE(Near(t->GetPixel(2, 2), red));
  EXPECT_FALSE(t->EncodeToPNG().empty());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) t->SetPixel(x, y, blue);
  t->Apply();
  EXPECT_TRUE(Near(Drawn(*t), blue));
}

// Every way of replacing the whole picture gives a released texture its pixels back and sends
// the new ones on the next draw.
TEST_F(TexturePixelsRenderTest, AReleasedTextureGivenANewPictureUploadsItAgain) {
  Texture green4(4, 4);
  green4.SetPixels(std::vector<Color>(16, green));
  const std::vector<uint8_t> greenPng = green4.EncodeToPNG();
  ASSERT_FALSE(greenPng.empty());
  struct Case {
    const char* name;
    std::function<void(Texture&)> replace;
    Color expected;
  };
  const Case cases[] = {
      {"SetPixels", [&](Texture& t) { t.SetPixels(std::vector<Color>(16, green)); }, green},
      {"LoadImage", [&](Texture& t) { ASSERT_TRUE(t.LoadImage(greenPng)); }, green},
      {"Reinitialize", [&](Texture& t) { t.Reinitialize(2, 2); }, Color(0, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = Solid(red);
    ASSERT_TRUE(Near(Drawn(*t), red));
    ASSERT_TRUE(t->pixelsReleased());
    c.replace(*t);
    EXPECT_FALSE(t->pixelsReleased());
    EXPECT_TRUE(Near(t->GetPixel(0, 0), c.expected));
    t->Apply();
    EXPECT_TRUE(Near(Drawn(*t), c.expected));
    EXPECT_TRUE(t->pixelsReleased());
  }
}

TEST_F(TexturePixelsRenderTest, AReadBackFillsAReleasedTextureOnlyWhenItCoversAllOfIt) {
  auto src = Solid(blue);
  RenderTexture* rt = rs.GetTemporary(4, 4, 0);
  rs.Blit(src.get(), rt);
  rs.SetActiveTarget(rt);
  auto dst = Solid(red);
  Drawn(*dst);
  ASSERT_TRUE(dst->pixelsReleased());
  // A corner alone would leave the rest of the texture undefined: refused.
  rs.ReadPixels(*dst, 0, 0, 2, 2, 0, 0);
  EXPECT_TRUE(dst->pixelsReleased());
  rs.ReadPixels(*dst, 0, 0, 4, 4, 0, 0);
  rs.SetActiveTarget(nullptr);
  rs.ReleaseTemporary(rt);
  ASSERT_FALSE(dst->pixelsReleased());
  EXPECT_TRUE(Near(dst->GetPixel(3, 3), blue));
  EXPECT_TRUE(Near(Drawn(*dst), blue));
}

TEST_F(TexturePixelsRenderTest, ARenderTargetKeepsNoCpuPixels) {
  RenderTexture rt(256, 128, 24);
  EXPECT_TRUE(rt.pixelsReleased());
  EXPECT_TRUE(rt.data().empty());
  auto src = Solid(green);
  rs.Blit(src.get(), &rt);
  EXPECT_TRUE(Near(rs.ReadTarget(&rt)->GetPixel(100, 60), green));
  // Drawn as a texture in its turn.
  EXPECT_TRUE(Near(Drawn(rt), green));
}

}  // namespace
