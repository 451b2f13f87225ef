#pragma once
/// A text on screen in the interface font: size, colour, alignment inside its rectangle and
/// word wrapping.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/UiGraphic.h"

namespace zel {

/// Where text sits in its rectangle.
enum class TextAnchor {
  UpperLeft = 0, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

class UiText : public UiGraphic {
 public:
  UiText() { raycastTarget = false; }
  std::string text;
  /// Glyph height, canvas units.
  float fontSize = 36.0f;
  /// TextAnchor as an int.
  TextAnchor alignment = TextAnchor::MiddleCenter;
  /// Breaks lines between words to fit the width.
  bool wrap = true;
  ZEL_FIELDS(color, raycastTarget, text, fontSize, alignment, wrap)

  void SetText(std::string t) { text = std::move(t); }
  void Draw(UiDrawContext& ctx, const Rect2D& rect) override;
};

/// Splits `text` into lines at '\n' and, when maxWidth > 0, between words so that each line's
/// measured width fits maxWidth (a single word wider than that keeps a line of its own).
std::vector<std::string> WrapText(std::string_view text, float maxWidth,
                                  const std::function<float(std::string_view)>& measure);

}  // namespace zel
