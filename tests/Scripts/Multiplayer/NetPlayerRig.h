#pragma once
// Several devices of the networked ride in one process: one headless engine each with the
// ride's network object (manager, LocalServer) and bike spawner, on the in-memory transport or
// on ENet over 127.0.0.1. The game's class-wide instances (the bike spawner) are one per
// process, so each device's own are put in place before its frame runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/GameTypes.h"
#include "Scripts/Garage/Base/GarageData.h"
#include "Scripts/Garage/GarageSpawn.h"
#include "Scripts/Multiplayer/New/LocalServer.h"
#include "Scripts/Multiplayer/New/NetPlayer.h"
#include "Scripts/Multiplayer/New/RideSceneTypes.h"
#include "Scripts/SaveGame/SettingKeys.h"
#include "Scripts/SkinGen/CustomSkinFile.h"
#include "Scripts/SkinGen/SkinRead.h"
#include "platform/device/DataFolder.h"
#include "platform/device/Device.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/device/Settings.h"
#include "platform/net/MemoryTransport.h"
#include "platform/net/NetworkManager.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace zeltest {

enum class Wire { Memory, Enet };

inline std::string WireName(const ::testing::TestParamInfo<Wire>& info) {
  return info.param == Wire::Memory ? "Memory" : "Enet";
}

struct RideDevice {
  std::unique_ptr<zel::Engine> engine;
  zel::NetworkManager* manager = nullptr;
  Zelvarra::LocalServer* server = nullptr;
  Zelvarra::GarageSpawn* garage = nullptr;
  /// The ride's skin reader on the rider material.
  Zelvarra::SkinRead* skinRead = nullptr;
  /// The device's own data folder ("" when it has none: settings in memory).
  std::string dataDir;
};

class NetPlayerRig {
 public:
  explicit NetPlayerRig(Wire wire) : wire_(wire) {
    Zelvarra::RegisterGameTypes();
    Zelvarra::RegisterRideSceneTypes();
  }
  ~NetPlayerRig() {
    for (auto& d : devices) {
      Use(*d);
      d->engine.reset();
    }
    Zelvarra::GarageSpawn::instance = nullptr;
    Zelvarra::SkinRead::instance = nullptr;
    for (auto& d : devices)
      if (!d->dataDir.empty()) std::filesystem::remove_all(d->dataDir);
  }

  zel::MemoryNetwork network;
  std::vector<std::unique_ptr<RideDevice>> devices;
  float dt = 1.0f / 60.0f;
  uint16_t hostPort = 0;

  /// A device whose player will be called `name` and ride `bike`; with `customSkin`, the player
  /// chose a shirt and the composed skin is that picture, in a data folder of the device's own.
  RideDevice& Add(const std::string& name, int bike = 0, const zel::Texture* customSkin = nullptr) {
    auto d = std::make_unique<RideDevice>();
    d->engine = std::make_unique<zel::Engine>();
    zel::Engine& e = *d->engine;
    e.assets().roots.insert(e.assets().roots.begin(), ZEL_TEST_ASSET_DIR);
    if (customSkin) {
      static int folders = 0;
      d->dataDir = (std::filesystem::temp_directory_path() /
                    ("zel_netplayer_" + std::to_string(::getpid()) + "_" + std::to_string(folders++)))
                       .string() + "/";
      std::filesystem::create_directories(d->dataDir);
      e.GetSystem<zel::Device>().overrideDataPath = d->dataDir;
      const std::vector<uint8_t> png = customSkin->EncodeToPNG();
      EXPECT_TRUE(zel::WriteFileAtomic(Zelvarra::CustomSkinFile::PathIn(d->dataDir),
                                       std::string(png.begin(), png.end())).ok());
      e.GetSystem<zel::Settings>().store().SetInt(Zelvarra::SettingKeys::kCurrentShirt, 0);
    }
    Zelvarra::RegisterGameLoaders(e);
    zel::Node* net = e.CreateNode("Network");
    d->manager = net->AddComponent<zel::NetworkManager>();
    d->manager->playerTemplate = "multiplayer/player.json";
    d->manager->networkPort = 0;
    if (wire_ == Wire::Memory)
      d->manager->transportFactory = [this](const zel::TransportLimits& l) {
        return std::make_unique<zel::MemoryTransport>(network, l);
      };
    d->server = net->AddComponent<Zelvarra::LocalServer>();
    d->server->networkManager = d->manager;
    d->server->nameOverride = name;
    d->server->bikeOverride = bike;
    zel::Node* ride = e.CreateNode("Ride");
    d->garage = ride->AddComponent<Zelvarra::GarageSpawn>();
    auto list = e.assets().Load<Zelvarra::GarageData>("garage/GarageData.json");
    EXPECT_TRUE(list) << list.error();
    if (list) d->garage->garage = list.value();
    d->skinRead = ride->AddComponent<Zelvarra::SkinRead>();
    auto mat = e.assets().Load<zel::Material>("rider/rider.mat.json");
    auto stock = e.assets().Load<zel::Texture>("rider/rider_skin.png");
    EXPECT_TRUE(mat && stock);
    if (mat && stock) {
      d->skinRead->playerZelMat = mat.value();
      d->skinRead->defaultSkin = stock.value();
    }
    devices.push_back(std::move(d));
    return *devices.back();
  }

  RideDevice& StartHost(const std::string& name, int bike = 0, const zel::Texture* customSkin = nullptr) {
    RideDevice& h = Add(name, bike, customSkin);
    Use(h);
    EXPECT_TRUE(h.manager->StartHost());
    hostPort = h.manager->ListenPort();
    return h;
  }

  /// A client of the host, holding every player object with its bike (bounded wait).
  RideDevice& Join(const std::string& name, int bike = 0, const zel::Texture* customSkin = nullptr) {
    return Connect(Add(name, bike, customSkin));
  }
  /// Connects a device made by Add, as Join does.
  RideDevice& Connect(RideDevice& c) {
    Use(c);
    c.manager->networkPort = hostPort;
    EXPECT_TRUE(c.manager->StartClient());
    const size_t want = devices.size();
    EXPECT_TRUE(RunUntil([&] {
      if (c.manager->ObjectIds().size() < want) return false;
      for (auto& d : devices)
        for (uint32_t id : d->manager->ObjectIds())
          if (Zelvarra::NetPlayer* p = Player(*d, id); !p || (!p->bike && p->failure.empty())) return false;
      return true;
    })) << "client did not receive every player with its bike";
    return c;
  }

  /// Puts the device's class-wide instances in place.
  void Use(RideDevice& d) {
    Zelvarra::GarageSpawn::instance = d.garage;
    Zelvarra::SkinRead::instance = d.skinRead;
  }

  void Step() {
    for (auto& d : devices)
      if (d->engine) {
        Use(*d);
        d->engine->Frame(dt);
      }
    network.now += dt;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
  /// Frames until `done` holds; bounded by 20 s of real time and, in memory, 20,000 frames. ENet
  /// keeps real time (a lost datagram is resent after some hundred milliseconds, a peer that went
  /// silent is dropped after the 5 s time-out), which a fast build's 20,000 frames may not last.
  bool RunUntil(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int i = 0; (wire_ == Wire::Enet || i < 20000) && std::chrono::steady_clock::now() < until; ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }
  /// Frames until reliable messages in flight have arrived.
  void Settle() {
    if (wire_ == Wire::Memory) return Steps(6);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (std::chrono::steady_clock::now() < until) Step();
  }

  Zelvarra::NetPlayer* Player(RideDevice& d, uint32_t netId) {
    zel::Node* n = d.manager->FindObject(netId);
    return n ? n->GetComponent<Zelvarra::NetPlayer>() : nullptr;
  }
  Zelvarra::NetPlayer* Local(RideDevice& d) {
    for (uint32_t id : d.manager->ObjectIds())
      if (auto* p = Player(d, id); p && p->isLocalPlayer()) return p;
    return nullptr;
  }

 private:
  Wire wire_;
};

}  // namespace zeltest
