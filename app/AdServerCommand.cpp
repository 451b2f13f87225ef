/*
 * Runs the house-ad server without the game: a headless engine serves only to find the ads folder,
 * then the calling thread polls for a stop request or the end of the time.
 */
#include "app/AdServerCommand.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/ExitCode.h"
#include "app/RunStop.h"
#include "platform/ads/house/AdServer.h"
#include "platform/core/Engine.h"

namespace zelapp {

int RunAdServer(const AdServerOptions& o) {
  zel::EngineSettings es;
  es.headless = true;
  zel::Engine engine(es);
  zel::AdServerSettings s;
  s.host = o.host;
  s.port = o.port;
  s.folder = engine.assets().ResolveFolder("ads");
  if (s.folder.empty()) return Fail(ExitCode::Content, "no ads folder among the assets");
  zel::AdServer server(s);
  auto port = server.Start();
  if (!port) return Fail(ExitCode::Network, "ad server on " + o.host + ": " + port.error());
  std::printf("serving %s\n", server.RootUrl().c_str());
  // Piped output is buffered in blocks, so without the flush a waiting reader would not see the
  // link while the server runs.
  std::fflush(stdout);
  // The server answers on its own thread; this one only waits to be told to stop.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(o.seconds * 1000));
  // The sign is tested first because the default of -1 puts end one second in the past.
  while (!RunStop::Requested() && (o.seconds < 0 || std::chrono::steady_clock::now() < end))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  server.Stop();
  return RunStop::Status();
}

}  // namespace zelapp
