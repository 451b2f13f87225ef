/*
 * Turns typed text into a host and port, or into an error saying why not, without looking any name
 * up. Parse trims the text, takes the port off at the last colon, then judges the rest as an IPv4
 * literal when it holds only digits and dots and as a DNS name otherwise. The helpers work on
 * views into the caller's text, and the host is copied out once its form has been checked.
 */
#include "Scripts/Multiplayer/ServerAddress.h"

#include <algorithm>
#include <cctype>
#include <vector>


namespace Zelvarra {

namespace {

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Empty parts are kept: the loop runs one step past the end to close the last part, so "a..b"
// gives "a", "", "b" and empty text gives one empty part. Both host checks need this to refuse
// doubled or trailing dots.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::string_view Trim(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// A DNS name: labels of 1..63 letters, digits and '-', not starting or ending with '-'.
bool IsHostName(std::string_view h) {
  if (h.empty() || h.size() > 253) return false;
  for (std::string_view label : Split(h, '.')) {
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
  }
  return true;
}

}  // namespace

bool ServerAddress::IsIpv4Literal(std::string_view host) {
  const auto parts = Split(host, '.');
  if (parts.size() != 4) return false;
  for (std::string_view p : parts) {
    // Leading zeros read as octal in some resolvers: "010" would not mean ten everywhere.
    if (!AllDigits(p) || p.size() > 3 || (p.size() > 1 && p.front() == '0')) return false;
    // One to three digits by now, so stoi cannot throw.
    if (std::stoi(std::string(p)) > 255) return false;
  }
  return true;
}

zel::Result<ServerAddress> ServerAddress::Parse(std::string_view text) {
  text = Trim(text);
  if (text.empty()) return zel::Error{"endereço vazio"};
  ServerAddress a;
  std::string_view host = text;
  if (const size_t colon = text.rfind(':'); colon != std::string_view::npos) {
    host = text.substr(0, colon);
    const std::string_view port = text.substr(colon + 1);
    // Five digits at most keeps stoi within int. A typed port 0 is refused below, which leaves 0
    // free to mean that none was given.
    if (!AllDigits(port) || port.size() > 5) return zel::Error{"porta inválida"};
    a.port = std::stoi(std::string(port));
    if (a.port < 1 || a.port > 65535) return zel::Error{"porta fora de 1..65535"};
  }
  // "fe80::1" arrives here as host "fe80:" and port 1.
  if (host.find(':') != std::string_view::npos) return zel::Error{"endereço IPv6 ou com mais de uma porta"};
  // An empty host, as in ":7777", counts as numeric and fails the literal check.
  const bool numeric = std::all_of(host.begin(), host.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
  if (numeric) {
    // A name never ends in an all-digit label, so this must be a literal.
    if (!IsIpv4Literal(host)) return zel::Error{"endereço IPv4 inválido"};
    const int first = std::stoi(std::string(host.substr(0, host.find('.'))));
    if (first == 0 || first >= 224) return zel::Error{"endereço que não é de uma máquina (0.x, multicast ou reservado)"};
  } else {
    if (!IsHostName(host)) return zel::Error{"nome de máquina inválido"};
    // Without a dot, rfind gives npos and npos + 1 wraps to 0, so the whole name is tested.
    if (AllDigits(host.substr(host.rfind('.') + 1))) return zel::Error{"nome de máquina inválido"};
  }
  a.host = std::string(host);
  if (a.port == 0 && a.host == "host") return zel::Error{"\"host\" quer dizer criar uma sala, não entrar"};
  return a;
}

std::string ServerAddress::Text() const { return port == 0 ? host : host + ":" + std::to_string(port); }

}  // namespace Zelvarra
