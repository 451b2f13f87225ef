#pragma once
/// A TrueType font baked into a glyph atlas (stb_truetype), usable headless for measuring and
/// laying out text; the atlas texture is uploaded when a renderer exists.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Result.h"
#include "platform/render/DrawList2D.h"

namespace zel {

class Texture;

struct GlyphQuad {
  Rect2D rect;  ///< pixels, top-left origin
  Rect2D uv;    ///< atlas coordinates 0..1
};

class Font {
 public:
  /// Loads a .ttf file (absolute or under the asset folders) and bakes Latin-1 glyphs.
  static Result<std::unique_ptr<Font>> Load(const std::string& path, float bakePx = 48.0f);
  /// The UI font (DejaVu Sans from fonts-dejavu-core).
  static Result<std::unique_ptr<Font>> LoadDefault();
  /// The default font shared by everything in the process that draws text (the interface, world
  /// labels): one atlas baked and uploaded, not one per user. Loaded again once nobody holds it.
  static Result<std::shared_ptr<const Font>> SharedDefault();
  ~Font();
  /// Width in pixels of one line of text at `sizePx`.
  float MeasureWidth(std::string_view utf8, float sizePx) const;
  /// Distance between baselines, pixels, at `sizePx`.
  float LineHeight(float sizePx) const;
  /// Baseline height above the line's top, pixels, at `sizePx`.
  float Ascent(float sizePx) const;
  /// Glyph quads of one line with its baseline starting at `baselineLeft`.
  std::vector<GlyphQuad> Layout(std::string_view utf8, Vec2 baselineLeft, float sizePx) const;
  /// The atlas as a texture (created on first use; null headless before a renderer exists).
  const Texture* AtlasTexture() const;
  /// The atlas pixels: one coverage byte per pixel, row by row from the top.
  const std::vector<uint8_t>& AtlasPixels() const;
  int AtlasWidth() const;
  int AtlasHeight() const;

 private:
  Font();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zel
