#include <gtest/gtest.h>

#include <algorithm>

#include "platform/render/DrawList2D.h"
#include "platform/render/Font.h"
#include "platform/render/Texture.h"

using namespace zel;

class FontTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto f = Font::LoadDefault();
    ASSERT_TRUE(f) << f.error();
    font = std::move(f.value()).release();
  }
  static void TearDownTestSuite() { delete font; }
  static Font* font;
};
Font* FontTest::font = nullptr;

TEST_F(FontTest, WidthsAddUpAndScaleWithSize) {
  float a = font->MeasureWidth("Zel", 20), b = font->MeasureWidth("varra", 20);
  EXPECT_NEAR(font->MeasureWidth("Zelvarra", 20), a + b, 1e-3f);
  EXPECT_NEAR(font->MeasureWidth("Zelvarra", 40), 2 * (a + b), 1e-3f);
  EXPECT_NEAR(font->LineHeight(40), 2 * font->LineHeight(20), 1e-3f);
  EXPECT_GT(font->Ascent(20), 10.0f);
  EXPECT_LT(font->Ascent(20), font->LineHeight(20));
  EXPECT_EQ(font->MeasureWidth("", 20), 0.0f);
}

TEST_F(FontTest, Latin1IsDrawnAndOtherCodePointsShowAsQuestionMarks) {
  // "ç" and "ã" are two UTF-8 bytes but one glyph each.
  EXPECT_EQ(font->Layout("ç", {0, 0}, 20).size(), 1u);
  EXPECT_EQ(font->Layout("Não", {0, 0}, 20).size(), 3u);
  EXPECT_NE(font->MeasureWidth("ã", 20), font->MeasureWidth("?", 20));
  const char* outside[] = {"\xE2\x82\xAC",  // euro sign, beyond Latin-1
                           "\xFF",          // not UTF-8
                           "\xC3"};         // cut short
  for (const char* s : outside) EXPECT_NEAR(font->MeasureWidth(s, 20), font->MeasureWidth("?", 20), 1e-4f) << s;
}

TEST_F(FontTest, GlyphsSitOnTheBaselineAndTheirUvsInsideTheAtlas) {
  auto quads = font->Layout("Hg", {10, 50}, 32);
  ASSERT_EQ(quads.size(), 2u);
  // "H" stands on the baseline; "g" hangs below it (y grows downward).
  EXPECT_NEAR(quads[0].rect.y + quads[0].rect.h, 50, 1.5f);
  EXPECT_GT(quads[1].rect.y + quads[1].rect.h, 53);
  EXPECT_GE(quads[0].rect.x, 10);
  for (auto& q : quads) {
    EXPECT_GE(q.uv.x, 0);
    EXPECT_LE(q.uv.x + q.uv.w, 1);
    EXPECT_GE(q.uv.y, 0);
    EXPECT_LE(q.uv.y + q.uv.h, 1);
  }
  // The atlas texture is the atlas pixels flipped to bottom-up rows.
  const Texture* t = font->AtlasTexture();
  ASSERT_NE(t, nullptr);
  int w = font->AtlasWidth(), h = font->AtlasHeight();
  ASSERT_EQ(t->width(), w);
  ASSERT_EQ(t->height(), h);
  const auto& px = font->AtlasPixels();
  size_t i = static_cast<size_t>(std::find_if(px.begin(), px.end(), [](uint8_t v) { return v > 200; }) - px.begin());
  ASSERT_LT(i, px.size());
  int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
  EXPECT_NEAR(t->GetPixel(x, h - 1 - y).r, px[i] / 255.0f, 1e-6f);
}

TEST_F(FontTest, DrawListClipsNestAndTextQuadsAreMarked) {
  DrawList2D list;
  list.PushClip({0, 0, 100, 100});
  list.PushClip({50, 50, 100, 100});
  list.AddText(*font, "ab", {60, 80}, 16, Color(1, 1, 1, 1));
  list.PopClip();
  list.AddRect({0, 0, 10, 10}, Color(1, 0, 0, 1), 20);
  list.PopClip();
  list.PopClip();  // one pop too many is harmless
  list.AddRect({0, 0, 0, 10}, Color(1, 0, 0, 1));  // empty: dropped
  ASSERT_EQ(list.quads().size(), 3u);
  const Quad2D& glyph = list.quads()[0];
  EXPECT_TRUE(glyph.text);
  EXPECT_EQ(glyph.texture, font->AtlasTexture());
  EXPECT_TRUE(glyph.clipped);
  EXPECT_FLOAT_EQ(glyph.clip.x, 50);
  EXPECT_FLOAT_EQ(glyph.clip.w, 50);  // the intersection of both clips
  const Quad2D& rect = list.quads()[2];
  EXPECT_FLOAT_EQ(rect.clip.w, 100);
  EXPECT_FLOAT_EQ(rect.cornerRadius, 5);  // at most half the smaller side
}

TEST(SharedFont, EveryUserHoldsTheOneDefaultFontAndALaterUserLoadsItAgain) {
  auto a = Font::SharedDefault();
  ASSERT_TRUE(a) << a.error();
  auto b = Font::SharedDefault();
  ASSERT_TRUE(b);
  EXPECT_EQ(a.value().get(), b.value().get());
  EXPECT_EQ(a.value()->AtlasTexture(), b.value()->AtlasTexture());
  const float width = a.value()->MeasureWidth("Zelvarra", 20);
  a.value().reset();
  b.value().reset();
  // Nobody holds it: the next user bakes it afresh, the same metrics.
  auto c = Font::SharedDefault();
  ASSERT_TRUE(c);
  EXPECT_FLOAT_EQ(c.value()->MeasureWidth("Zelvarra", 20), width);
}
