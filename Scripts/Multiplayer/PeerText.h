#pragma once
// Text that another machine sent us (a host's name, a room's fields): it is shown to the player
// later, so it must be valid UTF-8 of bounded length with no control characters.
#include <cstddef>
#include <string>
#include <string_view>

namespace Zelvarra::PeerText {

/// Why `text` cannot be shown ("" when it can): longer than `maxBytes`, not UTF-8, or holding a
/// control character (C0, DEL, C1).
std::string Problem(std::string_view text, size_t maxBytes);

/// `text` cut to at most `maxBytes` without splitting a UTF-8 sequence.
std::string CutToBytes(const std::string& text, size_t maxBytes);

}  // namespace Zelvarra::PeerText
