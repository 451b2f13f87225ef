#pragma once
// `zelvarra ad-server [--host H] [--port P] [--seconds S]`: the game's house-ad server on its own,
// serving the adverts shipped in assets/ads, for a LAN party or a test of another game's setting.
// It runs until SIGINT or SIGTERM (or --seconds), printing its root link first.
#include <string>

namespace zelapp {

struct AdServerOptions {
  /// Address to bind: loopback unless told otherwise.
  std::string host = "127.0.0.1";
  /// 0: a free port.
  int port = 0;
  /// Seconds to serve; negative: until a signal.
  float seconds = -1.0f;
};

/// Serves until stopped; the exit status.
int RunAdServer(const AdServerOptions& o);

}  // namespace zelapp
