#include "Scripts/Multiplayer/WireFormat.h"

namespace Zelvarra::WireFormat {

namespace {

// Length of the run of digits at s[i] (at most 9, so it fits an int); 0 when none.
size_t Digits(std::string_view s, size_t i) {
  size_t n = 0;
  while (i + n < s.size() && n < 10 && s[i + n] >= '0' && s[i + n] <= '9') ++n;
  return n > 9 ? 0 : n;
}

// The number without leading zeros, so that "0.01" and "0.1" are one format.
std::string Number(std::string_view digits) {
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  return std::string(digits);
}

}  // namespace

std::string Of(std::string_view version) {
  const size_t major = Digits(version, 0);
  if (major == 0 || major >= version.size() || version[major] != '.') return "";
  const size_t minor = Digits(version, major + 1);
  if (minor == 0) return "";
  // "0.1x" is not version 0.1: the minor number ends at a '.', a '-', a '+' or the end.
  const size_t end = major + 1 + minor;
  if (end < version.size() && version[end] != '.' && version[end] != '-' && version[end] != '+') return "";
  return Number(version.substr(0, major)) + "." + Number(version.substr(major + 1, minor));
}

bool Same(std::string_view a, std::string_view b) {
  const std::string fa = Of(a);
  return !fa.empty() && fa == Of(b);
}

}  // namespace Zelvarra::WireFormat
