#pragma once
// Which copies of the game can ride together. The version text is MAJOR.MINOR.PATCH; the first two
// numbers name the wire format (discovery, messages, replicated state), so a release that changes
// anything a peer reads raises at least the minor number, and patch releases stay compatible.
#include <string>
#include <string_view>

namespace Zelvarra::WireFormat {

/// "MAJOR.MINOR" of a version text ("0.1.0" -> "0.1"); "" when it does not start with two numbers.
std::string Of(std::string_view version);

/// True when both versions name the same wire format (an unreadable one matches nothing).
bool Same(std::string_view a, std::string_view b);

}  // namespace Zelvarra::WireFormat
