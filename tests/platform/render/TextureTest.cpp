/*
 * Exercises textures purely on the CPU: pixel access, sampling, and encoding to and decoding from
 * PNG. Nothing here is drawn. Rows count from the bottom, so sampling at height v reads the row
 * whose band contains v, and colours pass through 8 bits per channel, which is why round trips are
 * compared with a tolerance.
 */
#include <gtest/gtest.h>

#include "platform/render/Texture.h"
#include "tests/support/EngineFixture.h"

using namespace zel;

TEST(TextureTest, PaletteOfOneByThreeSurvivesPngRoundTripAndSamplesExactlyWithPointFilter) {
  Texture pal(1, 3);
  pal.filterMode = FilterMode::Point;
  pal.wrapMode = WrapMode::Clamp;
  const Color colours[3] = {Color(1, 0, 0, 1), Color(0, 0.5f, 1, 1), Color(0.2f, 0.8f, 0.1f, 0.5f)};
  for (int y = 0; y < 3; ++y) pal.SetPixel(0, y, colours[y]);
  auto png = pal.EncodeToPNG();
  ASSERT_GT(png.size(), 8u);
  // A PNG begins with an eight-byte signature whose bytes 1 to 3 spell PNG; the size check above
  // also keeps this index valid.
  EXPECT_EQ(png[1], 'P');
  auto back = Texture::Decode(png);
  ASSERT_TRUE(back) << back.error();
  Texture& t = *back.value();
  ASSERT_EQ(t.width(), 1);
  ASSERT_EQ(t.height(), 3);
  t.filterMode = FilterMode::Point;
  for (int y = 0; y < 3; ++y) {
    // Row order kept (pixel 0 is the bottom row) and each band samples its own colour only.
    Color c = t.GetPixel(0, y);
    Color s = t.Sample({0.5f, (y + 0.5f) / 3.0f});
    // Just above the band's lower edge: for row 1 this is v = 0.34, barely past the border at
    // 0.333, where a blend with row 0 would show.
    Color edge = t.Sample({0.5f, (y + 0.02f) / 3.0f});
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(c[k], colours[y][k], 1.0f / 255) << "row " << y;
      EXPECT_NEAR(s[k], colours[y][k], 1.0f / 255) << "row " << y;
      EXPECT_NEAR(edge[k], colours[y][k], 1.0f / 255) << "row " << y;
    }
  }
  // Bilinear filtering at a band edge blends the neighbours (what the palette must avoid).
  t.filterMode = FilterMode::Bilinear;
  // v = 1/3 lies midway between the centres of row 0 (1/6) and row 1 (1/2), so red is the mean of
  // 1 and 0.
  Color mixed = t.Sample({0.5f, 1.0f / 3.0f});
  EXPECT_NEAR(mixed.r, 0.5f, 0.02f);
}

TEST(TextureTest, PixelAccessIsBoundsSafe) {
  Texture t(2, 2);
  t.SetPixel(5, 5, Color(1, 1, 1, 1));  // ignored
  t.SetPixel(-1, 0, Color(1, 1, 1, 1));
  for (const Color& c : t.GetPixels()) EXPECT_EQ(c.r, 0.0f);
  t.SetPixel(1, 1, Color(1, 0, 0, 1));
  EXPECT_EQ(t.GetPixel(9, 9).r, 1.0f);  // clamped read
  // Three colours cannot fill four pixels, so the call is refused and the red pixel set above
  // survives.
  EXPECT_FALSE(t.SetPixels(std::vector<Color>(3)));
  EXPECT_EQ(t.GetPixel(1, 1).r, 1.0f);
}

TEST(TextureTest, BadImageBytesFailAndLeaveTheTextureUnchanged) {
  Texture t(4, 2);
  t.SetPixel(0, 0, Color(0, 1, 0, 1));
  // A failed load must leave the version alone as well as the size and pixels.
  unsigned v = t.version();
  const std::vector<std::vector<uint8_t>> bad = {
      {},                                            // nothing
      {'h', 'e', 'l', 'l', 'o'},                     // not an image
      {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'},  // a PNG signature only
  };
  for (auto& bytes : bad) {
    EXPECT_FALSE(t.LoadImage(bytes));
    EXPECT_EQ(t.width(), 4);
    EXPECT_EQ(t.GetPixel(0, 0).g, 1.0f);
    EXPECT_EQ(t.version(), v);
  }
}

TEST(TextureTest, OneChannelAndThreeChannelFormatsRoundTrip) {
  for (TextureFormat f : {TextureFormat::R8, TextureFormat::RGB8}) {
    Texture t(3, 2, f);
    t.SetPixel(2, 1, Color(0.6f, 0.2f, 0.4f, 0.1f));
    auto back = Texture::Decode(t.EncodeToPNG());
    ASSERT_TRUE(back);
    Color c = back.value()->GetPixel(2, 1);
    EXPECT_NEAR(c.r, 0.6f, 0.01f);
    EXPECT_NEAR(c.a, 1.0f, 0.01f);  // no alpha channel: opaque
    // R8 stores only red, which comes back in the other channels too, so green reads 0.6 and not
    // the 0.2 that was set.
    if (f == TextureFormat::RGB8) EXPECT_NEAR(c.g, 0.2f, 0.01f);
    else EXPECT_NEAR(c.g, 0.6f, 0.01f);  // grey
  }
}
