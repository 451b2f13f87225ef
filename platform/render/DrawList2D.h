#pragma once
/// Screen-space 2D drawing recorded as a list of quads, drawn over the 3D view by the renderer
/// (and simply cleared headless). The user interface fills one list per frame.
/// Coordinates are screen pixels, origin top-left, y down.
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace zel {

class Texture;
class Font;

struct Rect2D {
  float x = 0, y = 0, w = 0, h = 0;
  bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
};

struct Quad2D {
  Rect2D rect;
  /// Texture coordinates (0..1) of the quad's corners, top-left origin.
  Rect2D uv{0, 0, 1, 1};
  Color color{1, 1, 1, 1};
  /// Null: a plain colour quad.
  const Texture* texture = nullptr;
  /// The texture is a font atlas: its single channel is coverage.
  bool text = false;
  /// Rounded corners, pixels (plain colour quads only).
  float cornerRadius = 0;
  /// Pixels outside this rectangle are not drawn (when clipped is true).
  Rect2D clip;
  bool clipped = false;
};

class DrawList2D {
 public:
  void AddRect(const Rect2D& r, const Color& c, float cornerRadius = 0.0f);
  void AddImage(const Rect2D& r, const Texture* tex, const Color& tint = Color(1, 1, 1, 1), const Rect2D& uv = {0, 0, 1, 1});
  /// One line of UTF-8 text with its baseline starting at `baselineLeft`, `sizePx` pixels high.
  void AddText(const Font& font, std::string_view utf8, Vec2 baselineLeft, float sizePx, const Color& c);
  void PushClip(const Rect2D& r);
  void PopClip();
  void Clear();
  const std::vector<Quad2D>& quads() const { return quads_; }

 private:
  std::vector<Quad2D> quads_;
  std::vector<Rect2D> clips_;
};

}  // namespace zel
