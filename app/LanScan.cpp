/*
 * Runs a headless engine holding one browser node for the listening time, then prints what the
 * browser collected. The address is checked before the engine is built, and the socket must open
 * before any frame runs.
 */
#include "app/LanScan.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "Scripts/Multiplayer/ClientListen.h"
#include "app/ExitCode.h"
#include "app/HeadlessLoop.h"
#include "platform/core/Engine.h"
#include "platform/net/UdpSocket.h"

namespace zelapp {

int RunLanScan(const LanScanOptions& o) {
  uint32_t parsed = 0;
  if (!o.broadcast.empty() && !zel::Endpoint::ParseAddress(o.broadcast, parsed))
    return Fail(ExitCode::Usage, "--broadcast takes a dotted IPv4 address, not " + o.broadcast);
  zel::EngineSettings settings;
  settings.headless = true;
  zel::Engine engine(settings);
  auto* browser = engine.CreateNode("lan-scan")->AddComponent<Zelvarra::ClientListen>();
  browser->broadcastAddress = o.broadcast;
  browser->listenPort = o.port;
  if (!browser->StartListening()) return Fail(ExitCode::Network, "lan-scan: cannot open a UDP socket");
  // Frames at the game's pace: the answers come in real time.
  const float dt = kHeadlessFrame;
  // The sleep comes on top of each frame's own work, so 4 s means 240 frames and slightly more
  // than 4 s of waiting. A stop request still prints the hosts found so far.
  const int rc = RunHeadless(engine, o.seconds, dt, [dt] {
    std::this_thread::sleep_for(std::chrono::duration<float>(dt));
  });
  browser->StopListening();
  for (const auto& [address, r] : browser->discoveredServers)
    std::printf("%s\t%s\t%d\t%s\n", address.c_str(), r.playerName.c_str(), r.mapIndex, r.version.c_str());
  std::fflush(stdout);
  // Goes to stderr so that stdout holds host lines only; finding nobody does not change the exit
  // status.
  if (browser->discoveredServers.empty()) std::fprintf(stderr, "lan-scan: no host answered in %g s\n", o.seconds);
  return rc;
}

}  // namespace zelapp
