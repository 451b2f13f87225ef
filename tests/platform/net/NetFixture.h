/*
 * Runs a whole multiplayer session inside one test. NetRig creates devices, steps their engines in
 * turn and then moves the shared network clock, so a test controls how far messages get. On each
 * device a player object is a NetTestPlayer: its commands assign synchronised variables on the
 * host, the variables' handlers append to hooks, remote calls append to rpcs, and tests compare
 * those records as text. StartHost() must come before Join(), because Join() needs the host's port
 * and takes the first device as the host.
 */
#pragma once
// Several devices in one process: one headless engine and one network manager each, on the
// in-memory transport (with the network clock moving with the engines) or on ENet over 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/net/MemoryTransport.h"
#include "platform/net/NetTypes.h"
#include "platform/net/NetworkManager.h"
#include "platform/net/NetworkTransform.h"
#include "platform/net/enet/EnetTransport.h"

namespace zeltest {

using zel::NetBytes;
using zel::NetFloats;
using zel::NetString;

// The replicated record of a rider, in the game's order, with every handler call written down.
class NetTestPlayer : public zel::NetworkBehaviour {
 public:
  // Values are kept as text so that handlers of different types share one list in call order.
  struct HookCall {
    std::string var;
    std::string oldValue, newValue;
  };
  std::vector<HookCall> hooks;
  std::vector<std::string> rpcs;

  // Declaration order is part of the wire format: the first variable is mask bit 0x01, the seventh
  // 0x40, and full states are written in the same order. Moving a line breaks the byte tables in
  // WireCodecTest.cpp.
  zel::SyncVar<NetFloats> iptdata{this, NetFloats(std::vector<float>(4, 0.0f)), &NetTestPlayer::OnSteer};
  zel::SyncVar<NetString> player_name{this, NetString(), &NetTestPlayer::OnName};
  zel::SyncVar<int> anim_state{this, 0, &NetTestPlayer::OnAnim};
  zel::SyncVar<bool> bike_crashed{this, false, &NetTestPlayer::OnCrashed};
  zel::SyncVar<int> bike_index{this, -1, &NetTestPlayer::OnBike};
  zel::SyncVar<NetString> bike_colors{this, NetString(), &NetTestPlayer::OnColors};
  zel::SyncVar<NetBytes> serverSkinData{this, NetBytes(), &NetTestPlayer::OnSkin};

  // Order matters here too: the codec tests fetch CmdSendSteer as calls()[0] and CmdSetPlayerData
  // as calls()[2].
  zel::Command<float, float, float, float> CmdSendSteer{this, "CmdSendSteer", &NetTestPlayer::DoSendSteer};
  zel::Command<int> CmdSetAnim{this, "CmdSetAnim", &NetTestPlayer::DoSetAnim};
  zel::Command<NetString, int> CmdSetPlayerData{this, "CmdSetPlayerData", &NetTestPlayer::DoSetPlayerData};
  zel::Command<bool> CmdCrashBike{this, "CmdCrashBike", &NetTestPlayer::DoCrash};
  zel::Command<NetString> CmdSetColorData{this, "CmdSetColorData", &NetTestPlayer::DoSetColors};
  zel::Command<NetBytes> CmdSendSkin{this, "CmdSendSkin", &NetTestPlayer::DoSendSkin};
  zel::ClientRpc<NetString> RpcChangeBikeColor{this, "RpcChangeBikeColor", &NetTestPlayer::DoRpcColor};
  zel::ClientRpc<NetBytes> RpcApplySkin{this, "RpcApplySkin", &NetTestPlayer::DoRpcSkin};

  // Each float is cut to its integer part and followed by a comma, so {1, 2.7} reads "[1,2,]". Use
  // whole numbers where a test must see a difference.
  static std::string Text(const NetFloats& v) {
    if (!v) return "absent";
    std::string s = "[";
    for (float f : *v) s += std::to_string(static_cast<int>(f)) + ",";
    return s + "]";
  }
  // The quotes keep an empty string ('') apart from an absent one.
  static std::string Text(const NetString& v) { return v ? "'" + *v + "'" : "absent"; }
  static std::string Text(const NetBytes& v) { return v ? std::to_string(v->size()) + " bytes" : "absent"; }
  static std::string Text(int v) { return std::to_string(v); }
  // Without this overload a bool would be promoted to int and print as 1 or 0.
  static std::string Text(bool v) { return v ? "true" : "false"; }

  void OnSteer(const NetFloats& o, const NetFloats& n) { hooks.push_back({"iptdata", Text(o), Text(n)}); }
  void OnName(const NetString& o, const NetString& n) { hooks.push_back({"player_name", Text(o), Text(n)}); }
  void OnAnim(int o, int n) { hooks.push_back({"anim_state", Text(o), Text(n)}); }
  void OnCrashed(bool o, bool n) { hooks.push_back({"bike_crashed", Text(o), Text(n)}); }
  void OnBike(int o, int n) { hooks.push_back({"bike_index", Text(o), Text(n)}); }
  void OnColors(const NetString& o, const NetString& n) { hooks.push_back({"bike_colors", Text(o), Text(n)}); }
  void OnSkin(const NetBytes& o, const NetBytes& n) { hooks.push_back({"serverSkinData", Text(o), Text(n)}); }

  // Builds a new array on every call, so OnSteer runs even when the four numbers are the same as
  // before.
  void DoSendSteer(float s, float r, float t, float v) { iptdata.Set(std::vector<float>{s, r, t, v}); }
  void DoSetAnim(int s) { anim_state.Set(s); }
  // The host's handlers run inside each Set, so hooks there list the name before the bike.
  void DoSetPlayerData(NetString name, int bike) {
    player_name.Set(std::move(name));
    bike_index.Set(bike);
  }
  void DoCrash(bool c) { bike_crashed.Set(c); }
  // The variable carries the colours to late joiners through the full state; the call reaches only
  // clients connected now, and not the owner.
  void DoSetColors(NetString c) {
    bike_colors.Set(c);
    RpcChangeBikeColor(c);
  }
  void DoSendSkin(NetBytes b) {
    serverSkinData.Set(b);
    RpcApplySkin(b);
  }
  void DoRpcColor(NetString c) { rpcs.push_back("RpcChangeBikeColor " + Text(c)); }
  void DoRpcSkin(NetBytes b) { rpcs.push_back("RpcApplySkin " + Text(b)); }

  /// The handler calls as "var old->new" lines.
  std::vector<std::string> HookLines() const {
    std::vector<std::string> out;
    for (auto& h : hooks) out.push_back(h.var + " " + h.oldValue + "->" + h.newValue);
    return out;
  }
};

// Runs for every rig and every codec fixture, so the same types are registered repeatedly in one
// process.
inline void RegisterNetTestTypes() {
  zel::RegisterNetTypes();
  zel::TypeRegistry::Register<NetTestPlayer>("NetTestPlayer");
}

enum class Wire { Memory, Enet };

// gtest puts this in the test name, so names must be unique and alphanumeric. A third Wire value
// would need its own branch, or it would be named "Enet" as well.
inline std::string WireName(const ::testing::TestParamInfo<Wire>& info) {
  return info.param == Wire::Memory ? "Memory" : "Enet";
}

// One device.
struct Device {
  std::unique_ptr<zel::Engine> engine;
  // Points at a component on one of the engine's nodes; don't use it after engine is reset.
  zel::NetworkManager* manager = nullptr;
  int disconnects = 0;
};

class NetRig {
 public:
  explicit NetRig(Wire wire) : wire_(wire) { RegisterNetTestTypes(); }
  ~NetRig() {
    // Engines end here, host first, while every Device and the network still exist, so a
    // disconnect handler that runs during shutdown still has its counter to increment.
    for (auto& d : devices) d->engine.reset();
  }

  // Declared before devices so that it is destroyed after them; the in-memory transports are built
  // on it.
  zel::MemoryNetwork network;
  // Held by pointer so that a Device& from Add() and the pointer in its disconnect handler survive
  // growth of the vector.
  std::vector<std::unique_ptr<Device>> devices;
  float dt = 1.0f / 60.0f;

  Device& Add() {
    auto d = std::make_unique<Device>();
    d->engine = std::make_unique<zel::Engine>();
    d->engine->assets().roots.insert(d->engine->assets().roots.begin(), ZEL_TEST_ASSET_DIR);
    zel::Node* n = d->engine->CreateNode("Network");
    d->manager = n->AddComponent<zel::NetworkManager>();
    d->manager->playerTemplate = "net/player.json";
    // A placeholder: StartHost() reads the real port back from ListenPort(), and Join() overwrites
    // this one, as a client refuses port 0.
    d->manager->networkPort = 0;
    if (wire_ == Wire::Memory)
      d->manager->transportFactory = [this](const zel::TransportLimits& l) {
        return std::make_unique<zel::MemoryTransport>(network, l);
      };
    Device* raw = d.get();
    d->manager->onClientDisconnect.Add([raw] { ++raw->disconnects; });
    devices.push_back(std::move(d));
    return *devices.back();
  }

  Device& StartHost() {
    Device& h = Add();
    EXPECT_TRUE(h.manager->StartHost());
    hostPort = h.manager->ListenPort();
    return h;
  }

  /// A client of the host, connected and holding every player object (bounded wait).
  Device& Join() {
    Device& c = Add();
    c.manager->networkPort = hostPort;
    EXPECT_TRUE(c.manager->StartClient());
    // Counts the new client too: a host and two clients give 3, met by three objects on the client
    // and two connections plus the host itself. Devices that left stay in the vector, so joining
    // after a departure would wait for a player that no longer exists.
    size_t want = devices.size() - (devices.front()->manager->isServer() ? 0 : 1);
    EXPECT_TRUE(RunUntil([&] { return c.manager->ObjectIds().size() >= want && devices.front()->manager->Connections().size() + 1 >= want; }))
        << "client did not receive every player";
    return c;
  }

  /// One frame on every device; the in-memory network's clock moves with them.
  void Step() {
    // The host was added first and runs first, so what a client sends in this step reaches the
    // host in the next one at the earliest.
    for (auto& d : devices)
      if (d->engine) d->engine->Frame(dt);
    network.now += dt;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
  /// Frames until `done` holds; bounded by 10 s of real time and 20,000 frames.
  bool RunUntil(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int i = 0; i < 20000 && std::chrono::steady_clock::now() < until; ++i) {
      // Tested before stepping, so a condition that already holds costs no frame.
      if (done()) return true;
      Step();
    }
    return done();
  }
  /// Frames until every device has nothing more in flight (reliable messages settle).
  void Settle(int frames = 0) {
    // Six frames are 0.1 s of network time at the default dt. On ENet the wait is in real time
    // instead, 10 ms per requested frame.
    if (wire_ == Wire::Memory) return Steps(frames ? frames : 6);
    // ENet on loopback: a few frames with real time in between for the datagrams.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(frames ? frames * 10 : 150);
    while (std::chrono::steady_clock::now() < until) Step();
  }

  /// The player object with `netId` on device `d`, as its test behaviour.
  NetTestPlayer* Player(Device& d, uint32_t netId) {
    zel::Node* n = d.manager->FindObject(netId);
    return n ? n->GetComponent<NetTestPlayer>() : nullptr;
  }
  /// The local player's own object on device `d`.
  NetTestPlayer* Local(Device& d) {
    // Null while the device has no player of its own, for instance before it has joined.
    for (uint32_t id : d.manager->ObjectIds())
      if (auto* p = Player(d, id); p && p->isLocalPlayer()) return p;
    return nullptr;
  }

  uint16_t hostPort = 0;

 private:
  Wire wire_;
};

}  // namespace zeltest
