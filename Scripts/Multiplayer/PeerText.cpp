#include "Scripts/Multiplayer/PeerText.h"

#include <cstdint>

namespace Zelvarra::PeerText {

namespace {

// Length of the UTF-8 sequence at s[i] and its code point; 0 when it is not well formed
// (overlong forms, surrogates and values past U+10FFFF included).
size_t Decode(std::string_view s, size_t i, uint32_t& cp) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  size_t n = 0;
  uint32_t min = 0;
  if (c < 0x80) {
    cp = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    n = 2, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4, cp = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

std::string Problem(std::string_view text, size_t maxBytes) {
  if (text.size() > maxBytes) return "texto com mais de " + std::to_string(maxBytes) + " bytes";
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    const size_t n = Decode(text, i, cp);
    if (n == 0) return "texto que não é UTF-8";
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return "caractere de controle no texto";
    i += n;
  }
  return "";
}

std::string CutToBytes(const std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t end = maxBytes;
  // Back over continuation bytes to the start of the sequence that would be split.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace Zelvarra::PeerText
