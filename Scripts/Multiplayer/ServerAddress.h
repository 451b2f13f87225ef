#pragma once
// An address a player typed to join a game: an IPv4 literal or a host name, with an optional
// port ("192.168.0.10", "garagem.lan:7777"). Stored as "serverip" in its normal form.
#include <string>
#include <string_view>

#include "platform/core/Result.h"

namespace Zelvarra {

struct ServerAddress {
  /// Dotted IPv4 literal or host name (letters, digits, '-' and '.', as DNS names are).
  std::string host;
  /// 1..65535, or 0 when none was given (the game's own port).
  int port = 0;

  /// Checks typed text (spaces around it are dropped); the error says why, in Portuguese, for the log.
  /// "host" is refused: stored as "serverip" it would host a game instead of joining one.
  static zel::Result<ServerAddress> Parse(std::string_view text);
  /// True when `host` is a dotted IPv4 literal (four numbers 0..255, no leading zeros).
  static bool IsIpv4Literal(std::string_view host);
  /// "host" or "host:port".
  std::string Text() const;
};

}  // namespace Zelvarra
