// The ride with other players, as the game plays it: every device is a whole engine with the flat
// test map, the ride's network object (manager, LocalServer), the bike spawner and the game's
// player object, all in this process.
// BM_RideWithRemoteRiders: the watching device's frame (one fixed step) with its own bike and 1,
// 4 or 16 other riders, whose copies are driven by the inputs and poses their owners send over
// the in-memory transport; the owners' frames run untimed.
// BM_NetPlayerBytesAt90Fps: the bytes on ENet over 127.0.0.1 of one riding client and one
// watching client for 3 s at 90 fps in real time, after both have joined and sent their skins.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "Scripts/GameTypes.h"
#include "Scripts/Garage/Base/GarageData.h"
#include "Scripts/Garage/GarageSpawn.h"
#include "Scripts/InputHUB/InputData.h"
#include "Scripts/Multiplayer/New/LocalServer.h"
#include "Scripts/Multiplayer/New/NetPlayer.h"
#include "Scripts/Multiplayer/New/RideSceneTypes.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/SceneManager.h"
#include "platform/net/MemoryTransport.h"
#include "platform/net/NetworkManager.h"
#include "platform/net/enet/EnetTransport.h"

namespace {

struct Device {
  std::unique_ptr<zel::Engine> engine;
  zel::NetworkManager* manager = nullptr;
  Zelvarra::GarageSpawn* garage = nullptr;

  Zelvarra::NetPlayer* Local() const {
    for (uint32_t id : manager->ObjectIds())
      if (auto* p = manager->FindObject(id)->GetComponent<Zelvarra::NetPlayer>(); p && p->isLocalPlayer()) return p;
    return nullptr;
  }
  bool Ready(size_t players) const {
    if (manager->ObjectIds().size() != players) return false;
    for (uint32_t id : manager->ObjectIds())
      if (auto* p = manager->FindObject(id)->GetComponent<Zelvarra::NetPlayer>(); !p || !p->bike) return false;
    return true;
  }
};

class Game {
 public:
  explicit Game(bool enet) : enet_(enet) {
    zel::Log::SetConsoleLevel(zel::LogLevel::Error);
    Zelvarra::RegisterGameTypes();
    Zelvarra::RegisterRideSceneTypes();
  }
  ~Game() {
    for (auto& d : devices) {
      Use(*d);
      d->engine.reset();
    }
    Zelvarra::GarageSpawn::instance = nullptr;
  }

  std::vector<std::unique_ptr<Device>> devices;

  /// A host and `clients` clients, each holding every player with its bike; false when the
  /// game could not be built.
  bool Build(int clients) {
    for (int i = 0; i <= clients; ++i) {
      Device& d = Add(static_cast<int>(devices.size()));
      Use(d);
      if (i == 0) {
        if (!d.manager->StartHost()) return false;
        port_ = d.manager->ListenPort();
      } else {
        d.manager->networkPort = port_;
        if (!d.manager->StartClient()) return false;
      }
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto ready = [&] {
      for (auto& d : devices)
        if (!d->Ready(devices.size())) return false;
      return true;
    };
    while (!ready() && std::chrono::steady_clock::now() < until) Frame();
    if (!ready()) return false;
    // Each owner rides its own line of the map, 6 m from the next, so the copies do not meet.
    for (size_t i = 0; i < devices.size(); ++i) {
      Zelvarra::NetPlayer* p = devices[i]->Local();
      p->bike->SetPositionAndRotation({static_cast<float>(i) * 6.0f - 50.0f, 0.05f, -100.0f}, zel::Quat(1, 0, 0, 0));
    }
    return true;
  }

  void Use(Device& d) { Zelvarra::GarageSpawn::instance = d.garage; }
  /// The owner's input: about 40 km/h, a little steering, as the input hub writes it.
  static void Ride(Device& d) {
    Zelvarra::ZelController* m = d.Local()->moto;
    m->inputdata->throttle = m->bikeSpeed < 40.0f ? 1.0f : 0.0f;
    m->inputdata->steering = 0.1f;
  }
  void FrameOf(Device& d) {
    Use(d);
    d.engine->Frame(d.engine->time.fixedDeltaTime);
  }
  void Frame() {
    for (auto& d : devices) {
      if (d->Local() && d->Local()->moto) Ride(*d);
      FrameOf(*d);
    }
    network.now += devices[0]->engine->time.fixedDeltaTime;
  }

  zel::MemoryNetwork network;

 private:
  Device& Add(int index) {
    auto d = std::make_unique<Device>();
    d->engine = std::make_unique<zel::Engine>();
    zel::Engine& e = *d->engine;
    Zelvarra::RegisterGameLoaders(e);
    e.scenes().LoadSceneNow("MAP_TEST");
    zel::Node* net = e.CreateNode("Network");
    d->manager = net->AddComponent<zel::NetworkManager>();
    d->manager->playerTemplate = "multiplayer/player.json";
    d->manager->networkPort = 0;
    if (!enet_)
      d->manager->transportFactory = [this](const zel::TransportLimits& l) {
        return std::make_unique<zel::MemoryTransport>(network, l);
      };
    auto* server = net->AddComponent<Zelvarra::LocalServer>();
    server->networkManager = d->manager;
    server->nameOverride = "Rider" + std::to_string(index);
    server->bikeOverride = index % 4;
    d->garage = e.CreateNode("Ride")->AddComponent<Zelvarra::GarageSpawn>();
    if (auto list = e.assets().Load<Zelvarra::GarageData>("garage/GarageData.json")) d->garage->garage = list.value();
    devices.push_back(std::move(d));
    return *devices.back();
  }

  bool enet_;
  uint16_t port_ = 0;
};

void BM_RideWithRemoteRiders(benchmark::State& state) {
  const int remote = static_cast<int>(state.range(0));
  Game game(false);
  if (!game.Build(remote)) {
    state.SkipWithError("the game could not be built");
    return;
  }
  Device& watcher = *game.devices[0];
  for (int i = 0; i < 250; ++i) game.Frame();  // everyone up to speed
  const float dt = watcher.engine->time.fixedDeltaTime;
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t i = 1; i < game.devices.size(); ++i) {
      Game::Ride(*game.devices[i]);
      game.FrameOf(*game.devices[i]);
    }
    Game::Ride(watcher);
    game.Use(watcher);
    game.network.now += dt;
    state.ResumeTiming();
    watcher.engine->Frame(dt);
  }
  // The copies really rode: the slowest one as this device shows it.
  float slowest = 1e9f;
  for (uint32_t id : watcher.manager->ObjectIds())
    if (auto* p = watcher.manager->FindObject(id)->GetComponent<Zelvarra::NetPlayer>(); p && !p->isLocalPlayer())
      slowest = std::min(slowest, p->moto->bikeSpeed);
  state.counters["remote"] = remote;
  state.counters["slowest_copy_kmh"] = slowest;
}
BENCHMARK(BM_RideWithRemoteRiders)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

uint64_t Sent(Device& d) { return static_cast<zel::enet::EnetTransport*>(d.manager->transport())->BytesSent(); }
uint64_t Received(Device& d) {
  return static_cast<zel::enet::EnetTransport*>(d.manager->transport())->BytesReceived();
}

void BM_NetPlayerBytesAt90Fps(benchmark::State& state) {
  for (auto _ : state) {
    Game game(true);
    if (!game.Build(2)) {
      state.SkipWithError("the game could not be built");
      return;
    }
    Device& rider = *game.devices[1];
    Device& watcher = *game.devices[2];
    // The watcher holds still: only the host's and the rider's players move.
    for (int i = 0; i < 45; ++i) game.Frame();
    const uint64_t sent0 = Sent(rider), recv0 = Received(watcher), watcherSent0 = Sent(watcher);
    const int frames = 270;
    auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
      for (auto& d : game.devices) {
        if (d.get() != &watcher) Game::Ride(*d);
        game.Use(*d);
        d->engine->Frame(1.0f / 90);
      }
      std::this_thread::sleep_until(start + std::chrono::microseconds((f + 1) * 1000000 / 90));
    }
    const double seconds = frames / 90.0;
    state.counters["client_to_host_B_per_s"] = (Sent(rider) - sent0) / seconds;
    // Two other riders are shown on the watcher's screen.
    state.counters["host_to_client_B_per_s_per_rider"] = (Received(watcher) - recv0) / seconds / 2;
    state.counters["watcher_to_host_B_per_s"] = (Sent(watcher) - watcherSent0) / seconds;
  }
}
BENCHMARK(BM_NetPlayerBytesAt90Fps)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
