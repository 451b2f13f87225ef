// The networking layer's traffic and cost with the game's replicated rider (its seven variables,
// three commands per frame, transform sync at 30 Hz) on ENet over 127.0.0.1.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/net/NetTypes.h"
#include "platform/net/NetworkManager.h"
#include "platform/net/NetworkTransform.h"
#include "platform/net/enet/EnetTransport.h"

namespace {

using namespace zel;

// Each command's handler stores its arguments in a SyncVar, so a rider's input travels to the host
// as a command and on to the other copies as a changed variable.
class BenchRider : public NetworkBehaviour {
 public:
  SyncVar<NetFloats> iptdata{this, NetFloats(std::vector<float>(4, 0.0f))};
  SyncVar<NetString> player_name{this, NetString()};
  SyncVar<int> anim_state{this, 0};
  SyncVar<bool> bike_crashed{this, false};
  SyncVar<int> bike_index{this, -1};
  SyncVar<NetString> bike_colors{this, NetString()};
  SyncVar<NetBytes> serverSkinData{this, NetBytes()};
  Command<float, float, float, float> CmdSendSteer{this, "CmdSendSteer", [this](float s, float r, float t, float v) {
    iptdata.Set(std::vector<float>{s, r, t, v});
  }};
  Command<int> CmdSetAnim{this, "CmdSetAnim", [this](int s) { anim_state.Set(s); }};
  Command<bool> CmdCrashBike{this, "CmdCrashBike", [this](bool c) { bike_crashed.Set(c); }};

  // What a riding player's copy sends every frame.
  void Ride(int frame) {
    // Seconds of riding at 90 fps, the base for steering, speed, position and heading.
    float t = frame / 90.0f;
    CmdSendSteer(std::sin(t), 0.0f, 1.0f, 40.0f + std::sin(t));
    // Integer division changes the state once a second, from 0 to 7 and round again: frame 200
    // gives 2, frame 720 gives 0.
    CmdSetAnim(frame / 90 % 8);
    CmdCrashBike(false);
    // The pose is only set on the local node; the template's NetworkTransform sends it. Speed is
    // 11 units a second, so frame 90 is at x = 11.
    node()->SetPosition({t * 11.0f, 0, 0});
    node()->SetRotation(glm::angleAxis(t, Vec3(0, 1, 0)));
  }
};

struct Device {
  std::unique_ptr<Engine> engine;
  NetworkManager* manager = nullptr;
  // Null until this device holds its own player, which Game uses as part of its test for
  // readiness.
  BenchRider* Local() const {
    for (uint32_t id : manager->ObjectIds())
      if (auto* r = manager->FindObject(id)->GetComponent<BenchRider>(); r && r->isLocalPlayer()) return r;
    return nullptr;
  }
};

std::string AssetDir() {
  // Made once per process and shared by every device, so the template is written a single time.
  static std::string dir = [] {
    char d[] = "/tmp/zelbenchXXXXXX";
    // mkdtemp fills in the X's of d in place, so d must be a writable array. If it fails, the file
    // goes straight into /tmp.
    std::string s = mkdtemp(d) ? d : "/tmp";
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // directory is returned.
    std::ofstream(s + "/rider.json")
        << R"({"name": "Rider", "components": [{"type": "BenchRider"}, {"type": "NetworkTransform", "sendRate": 30}]})";
    return s;
  }();
  return dir;
}

std::unique_ptr<Device> Make() {
  Log::SetConsoleLevel(LogLevel::Error);
  RegisterNetTypes();
  TypeRegistry::Register<BenchRider>("BenchRider");
  auto d = std::make_unique<Device>();
  d->engine = std::make_unique<Engine>();
  d->engine->assets().roots.insert(d->engine->assets().roots.begin(), AssetDir());
  d->manager = d->engine->CreateNode("Network")->AddComponent<NetworkManager>();
  d->manager->playerTemplate = "rider.json";
  // Port 0 lets the system choose a free one. Game reads the host's choice back with ListenPort
  // and gives it to the clients.
  d->manager->networkPort = 0;
  return d;
}

// A host and `clients` clients, every client connected and holding every player.
std::vector<std::unique_ptr<Device>> Game(int clients) {
  std::vector<std::unique_ptr<Device>> all;
  all.push_back(Make());
  all[0]->manager->StartHost();
  uint16_t port = all[0]->manager->ListenPort();
  for (int i = 0; i < clients; ++i) {
    all.push_back(Make());
    all.back()->manager->networkPort = port;
    all.back()->manager->StartClient();
  }
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Each device owns one player, so with two clients all three devices must hold three objects,
  // their own among them.
  auto ready = [&] {
    for (auto& d : all)
      if (d->manager->ObjectIds().size() != all.size() || !d->Local()) return false;
    return true;
  };
  // All devices share this thread, so a connection advances only while both host and clients get
  // their frames.
  while (!ready() && std::chrono::steady_clock::now() < until)
    for (auto& d : all) d->engine->Frame(1.0f / 90);
  return all;
}

// The cast holds only for a manager running on ENet; Make sets no other transport.
uint64_t Sent(Device& d) { return static_cast<enet::EnetTransport*>(d.manager->transport())->BytesSent(); }
uint64_t Received(Device& d) { return static_cast<enet::EnetTransport*>(d.manager->transport())->BytesReceived(); }

// Three seconds of play at 90 fps in real time: the host's player and one client ride, a second
// client watches. Bytes include ENet's headers, acknowledgements and pings.
void BM_BytesPerRiderAt90Fps(benchmark::State& state) {
  for (auto _ : state) {
    auto game = Game(2);
    Device& host = *game[0];
    Device& rider = *game[1];
    Device& watcher = *game[2];
    // Read after joining, so the handshake and the first full state are not counted.
    uint64_t sent0 = Sent(rider), recv0 = Received(watcher);
    const int frames = 270;
    auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
      host.Local()->Ride(f);
      rider.Local()->Ride(f);
      for (auto& d : game) d->engine->Frame(1.0f / 90);
      // Deadlines count from start rather than from the previous frame, so one late frame does not
      // delay the rest. Real time matters because ENet times its pings and resends by the clock.
      std::this_thread::sleep_until(start + std::chrono::microseconds(f * 1000000 / 90));
    }
    double seconds = frames / 90.0;
    state.counters["client_to_host_B_per_s"] = (Sent(rider) - sent0) / seconds;
    // Halved because the watcher receives two moving riders, the host's and the client's.
    state.counters["host_to_client_B_per_s_per_rider"] = (Received(watcher) - recv0) / seconds / 2;
  }
}
BENCHMARK(BM_BytesPerRiderAt90Fps)->Iterations(1)->Unit(benchmark::kMillisecond);

// The host's whole frame (network receive and send, the riders' behaviours) with 16 riding
// clients, each sending its three commands and its pose.
void BM_HostNetworkFrame16Players(benchmark::State& state) {
  auto game = Game(16);
  int f = 0;
  for (auto _ : state) {
    // The clients' frames run untimed but before the host's, so their packets are on the way when
    // its timed frame begins.
    state.PauseTiming();
    for (size_t i = 1; i < game.size(); ++i) {
      game[i]->Local()->Ride(f);
      game[i]->engine->Frame(1.0f / 90);
    }
    // The host's own commands are issued before timing resumes, so that call is not part of the
    // result.
    game[0]->Local()->Ride(f);
    ++f;
    state.ResumeTiming();
    game[0]->engine->Frame(1.0f / 90);
  }
  // The host plays too, so a full game shows 17.
  state.counters["players"] = static_cast<double>(game[0]->manager->ObjectIds().size());
}
BENCHMARK(BM_HostNetworkFrame16Players)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
