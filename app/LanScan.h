#pragma once
// `zelvarra lan-scan [--seconds N]`: browses the local network as the lobby does and prints
// every host that answered, one tab-separated line each: address, player name, map, version.
#include <string>

namespace zelapp {

struct LanScanOptions {
  /// How long to listen, s (real time).
  float seconds = 4.0f;
  /// Where requests go besides every interface's broadcast address; "" = 255.255.255.255.
  std::string broadcast;
  /// The hosts' discovery port.
  int port = 47777;
};

/// Browses for `o.seconds`, then prints the hosts; the exit status.
int RunLanScan(const LanScanOptions& o);

}  // namespace zelapp
