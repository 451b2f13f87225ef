/*
 * Bakes the glyphs of a TrueType file into a one-channel atlas, then answers size and layout
 * questions from the baked table alone. Load is where a Font is made: it finds the file, bakes the
 * atlas, scales the vertical metrics and drops the file bytes. MeasureWidth and Layout walk a
 * string with the same decoder and the same advances, so they agree on widths. Other sizes are
 * obtained by scaling from bakePx, not by baking again.
 */
#include "platform/render/Font.h"

#include <stb/stb_truetype.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

#include "platform/render/Texture.h"

namespace zel {

namespace {

constexpr int kFirstChar = 32;
constexpr int kCharCount = 224;  // Latin-1: 32..255

// Next code point of a UTF-8 string; malformed bytes read as '?'.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
  // i moves on by at least one byte, which is what ends the callers' loops; it must be below
  // s.size() on entry. The bytes C3 A9 give extra = 1, 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 =
  // 233.
  unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0) return '?';
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks the sequence is not consumed, so it is read next as a character of its
    // own.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return '?';
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

// Returns an empty string when nothing is found. A relative path tries the folders of the
// environment variable in order, then the built-in one. The ec overloads report a failed lookup as
// false instead of throwing.
std::string FindFontFile(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::path(path).is_absolute()) return fs::is_regular_file(path, ec) ? path : "";
  std::vector<std::string> roots;
  if (const char* env = std::getenv("ZELVARRA_ASSETS"); env && *env) {
    std::stringstream ss(env);
    std::string item;
    while (std::getline(ss, item, ':'))
      if (!item.empty()) roots.push_back(item);
  }
#ifdef ZEL_ASSET_DIR
  roots.push_back(ZEL_ASSET_DIR);
#endif
  for (auto& r : roots) {
    fs::path p = fs::path(r) / path;
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return "";
}

}  // namespace

struct Font::Impl {
  // info points into these bytes, so they must stay in place while it is used.
  std::vector<unsigned char> file;
  stbtt_fontinfo info{};
  std::vector<stbtt_bakedchar> chars = std::vector<stbtt_bakedchar>(kCharCount);
  std::vector<uint8_t> atlas;
  int atlasW = 1024, atlasH = 512;
  float bakePx = 48;
  float ascent = 0, descent = 0, lineGap = 0;  // at bakePx
  mutable std::unique_ptr<Texture> texture;
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

Result<std::unique_ptr<Font>> Font::Load(const std::string& path, float bakePx) {
  std::string full = FindFontFile(path);
  if (full.empty()) return Error{"font not found: " + path};
  std::ifstream in(full, std::ios::binary);
  std::unique_ptr<Font> f(new Font());
  Impl& im = *f->impl_;
  im.file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (im.file.empty() || !stbtt_InitFont(&im.info, im.file.data(), stbtt_GetFontOffsetForIndex(im.file.data(), 0)))
    return Error{"not a TrueType font: " + path};
  im.bakePx = std::clamp(bakePx, 8.0f, 128.0f);
  // Grow the atlas until every glyph fits.
  for (;;) {
    im.atlas.assign(static_cast<size_t>(im.atlasW) * im.atlasH, 0);
    int r = stbtt_BakeFontBitmap(im.file.data(), 0, im.bakePx, im.atlas.data(), im.atlasW, im.atlasH, kFirstChar,
                                 kCharCount, im.chars.data());
    // A positive result means every glyph fitted; otherwise the bake is repeated with the height
    // going 512, 1024, 2048, 4096 before giving up.
    if (r > 0) break;
    if (im.atlasH >= 4096) return Error{"font atlas too large: " + path};
    im.atlasH *= 2;
  }
  int a, d, g;
  stbtt_GetFontVMetrics(&im.info, &a, &d, &g);
  float s = stbtt_ScaleForPixelHeight(&im.info, im.bakePx);
  im.ascent = a * s;
  im.descent = d * s;
  im.lineGap = g * s;
  // Everything drawn comes from the baked atlas and metrics: the font file is not read again.
  std::vector<unsigned char>().swap(im.file);
  // Reset as well, since it would point into the freed bytes.
  im.info = {};
  return f;
}

Result<std::unique_ptr<Font>> Font::LoadDefault() {
  return Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
}

Result<std::shared_ptr<const Font>> Font::SharedDefault() {
  // The weak pointer does not keep the font alive; the callers' shared pointers do. The lock is
  // held through the load, so two callers arriving together do not bake it twice.
  static std::mutex lock;
  static std::weak_ptr<const Font> shared;
  std::lock_guard<std::mutex> hold(lock);
  if (auto f = shared.lock()) return f;
  auto r = LoadDefault();
  if (!r) return Error{r.error()};
  std::shared_ptr<const Font> f = std::move(r.value());
  shared = f;
  return f;
}

float Font::MeasureWidth(std::string_view utf8, float sizePx) const {
  float scale = sizePx / impl_->bakePx, x = 0;
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp = NextCodePoint(utf8, i);
    if (cp < kFirstChar || cp >= kFirstChar + kCharCount) cp = '?';
    x += impl_->chars[cp - kFirstChar].xadvance * scale;
  }
  return x;
}

float Font::LineHeight(float sizePx) const {
  // descent is negative below the baseline, so subtracting it adds: 45 - (-11) + 0 at 48 px
  // becomes 56 * 24 / 48 = 28 at 24 px.
  return (impl_->ascent - impl_->descent + impl_->lineGap) * sizePx / impl_->bakePx;
}

float Font::Ascent(float sizePx) const { return impl_->ascent * sizePx / impl_->bakePx; }

std::vector<GlyphQuad> Font::Layout(std::string_view utf8, Vec2 baselineLeft, float sizePx) const {
  std::vector<GlyphQuad> out;
  const Impl& im = *impl_;
  float scale = sizePx / im.bakePx, x = baselineLeft.x;
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp = NextCodePoint(utf8, i);
    if (cp < kFirstChar || cp >= kFirstChar + kCharCount) cp = '?';
    const stbtt_bakedchar& c = im.chars[cp - kFirstChar];
    float w = static_cast<float>(c.x1 - c.x0), h = static_cast<float>(c.y1 - c.y0);
    // A glyph without a box, such as the space, gives no quad but still moves x on.
    if (w > 0 && h > 0) {
      GlyphQuad g;
      g.rect = {x + c.xoff * scale, baselineLeft.y + c.yoff * scale, w * scale, h * scale};
      g.uv = {static_cast<float>(c.x0) / im.atlasW, static_cast<float>(c.y0) / im.atlasH, w / im.atlasW, h / im.atlasH};
      out.push_back(g);
    }
    x += c.xadvance * scale;
  }
  return out;
}

// The texture belongs to the font, so quads holding the pointer are valid only while the font
// lives.
const Texture* Font::AtlasTexture() const {
  const Impl& im = *impl_;
  if (!im.texture) {
    // Texture rows run from the bottom; the atlas is stored top row first.
    im.texture = std::make_unique<Texture>(im.atlasW, im.atlasH, TextureFormat::R8);
    auto& d = im.texture->data();
    for (int y = 0; y < im.atlasH; ++y)
      std::copy_n(&im.atlas[static_cast<size_t>(y) * im.atlasW], im.atlasW,
                  &d[static_cast<size_t>(im.atlasH - 1 - y) * im.atlasW]);
    im.texture->filterMode = FilterMode::Bilinear;
    im.texture->wrapMode = WrapMode::Clamp;
  }
  return im.texture.get();
}

const std::vector<uint8_t>& Font::AtlasPixels() const { return impl_->atlas; }
int Font::AtlasWidth() const { return impl_->atlasW; }
int Font::AtlasHeight() const { return impl_->atlasH; }

}  // namespace zel
