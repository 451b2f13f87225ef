/*
 * Turns a string into positioned lines in the draw list. Draw converts the rectangle and font size
 * to pixels first, so WrapText measures words at the size they are drawn at, then the anchor
 * places the block of lines vertically and each line horizontally. No layout is kept between
 * calls.
 */
#include "platform/ui/UiText.h"

#include "platform/render/Font.h"
#include "platform/ui/UiSystem.h"

namespace zel {

// Yields at least one line: empty text gives one empty line, and "a\n" gives "a" and an empty one.
std::vector<std::string> WrapText(std::string_view text, float maxWidth,
                                  const std::function<float(std::string_view)>& measure) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (maxWidth <= 0.0f) {
      lines.emplace_back(para);
    } else {
      std::string line;
      size_t i = 0;
      // Tells an empty first word from no word yet, so " a" keeps its leading space and an
      // overwide first word gets no blank line above it.
      bool any = false;
      while (i <= para.size()) {
        size_t sp = para.find(' ', i);
        std::string_view word = para.substr(i, sp == std::string_view::npos ? std::string_view::npos : sp - i);
        std::string candidate = line.empty() && !any ? std::string(word) : line + " " + std::string(word);
        if (any && measure(candidate) > maxWidth) {
          lines.push_back(line);
          line = std::string(word);
        } else {
          line = std::move(candidate);
        }
        any = true;
        if (sp == std::string_view::npos) break;
        i = sp + 1;
      }
      lines.push_back(line);
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

void UiText::Draw(UiDrawContext& ctx, const Rect2D& rect) {
  if (text.empty()) return;
  Color c = FinalColor(ctx.alpha);
  if (c.a <= 0.0f) return;
  const Font* font = ctx.ui.font();
  if (!font) return;
  Rect2D box = ctx.ToScreen(rect);
  float px = fontSize * ctx.scale;
  if (px <= 0.0f) return;
  auto measure = [&](std::string_view s) { return font->MeasureWidth(s, px); };
  auto lines = WrapText(text, wrap ? box.w : 0.0f, measure);
  float lineH = font->LineHeight(px);
  float total = lineH * static_cast<float>(lines.size());
  // The enum runs in rows of three: LowerCenter is 7, so row 2, column 1.
  int a = static_cast<int>(alignment);
  int row = a / 3, col = a % 3;
  // Text taller than the box spills over: 140 px centred in 100 starts 20 above it.
  float top = row == 0 ? box.y : row == 1 ? box.y + (box.h - total) * 0.5f : box.y + box.h - total;
  float ascent = font->Ascent(px);
  for (size_t i = 0; i < lines.size(); ++i) {
    float w = measure(lines[i]);
    float x = col == 0 ? box.x : col == 1 ? box.x + (box.w - w) * 0.5f : box.x + box.w - w;
    ctx.list.AddText(*font, lines[i], {x, top + ascent + lineH * static_cast<float>(i)}, px, c);
  }
}

}  // namespace zel
