#pragma once
// A host and one client on the in-memory transport, kept across fuzz inputs, with a player
// type that has every kind of replicated value and argument.
#include <stdlib.h>

#include <fstream>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/net/MemoryTransport.h"
#include "platform/net/NetworkManager.h"
#include "platform/net/NetworkTransform.h"

namespace zelfuzz {

using namespace zel;

class FuzzPlayer : public NetworkBehaviour {
 public:
  SyncVar<NetFloats> floats{this, NetFloats(std::vector<float>(4, 0.0f))};
  SyncVar<NetString> text{this, NetString()};
  SyncVar<int> number{this, -1};
  SyncVar<bool> flag{this, false};
  SyncVar<NetBytes> bytes{this, NetBytes()};
  Command<float, float, float, float> CmdFour{this, "CmdFour", [this](float a, float, float, float) { floats.Set(std::vector<float>{a}); }};
  Command<int> CmdInt{this, "CmdInt", [this](int v) { number.Set(v); }};
  Command<NetString, int> CmdPair{this, "CmdPair", [this](NetString s, int) { text.Set(std::move(s)); }};
  Command<bool> CmdBool{this, "CmdBool", [this](bool b) { flag.Set(b); }};
  Command<NetBytes> CmdBytes{this, "CmdBytes", [this](NetBytes b) { bytes.Set(std::move(b)); }};
  ClientRpc<NetString> RpcText{this, "RpcText", [](NetString) {}};
  ClientRpc<NetBytes> RpcBytes{this, "RpcBytes", [](NetBytes) {}};
};

struct Side {
  std::unique_ptr<Engine> engine;
  NetworkManager* manager = nullptr;
};

class FuzzRig {
 public:
  FuzzRig() {
    Log::SetConsoleLevel(LogLevel::Error);
    TypeRegistry::Register<FuzzPlayer>("FuzzPlayer");
    TypeRegistry::Register<NetworkTransform>("NetworkTransform");
    char dir[] = "/tmp/zelfuzzXXXXXX";
    assets = mkdtemp(dir) ? dir : "/tmp";
    std::ofstream(assets + "/player.json")
        << R"({"name": "P", "components": [{"type": "FuzzPlayer"}, {"type": "NetworkTransform"}]})";
    Reset();
  }
  void Reset() {
    client = {};
    host = {};
    net = std::make_unique<MemoryNetwork>();
    host = Make();
    host.manager->StartHost();
    client = Make();
    client.manager->networkPort = host.manager->ListenPort();
    client.manager->StartClient();
    for (int i = 0; i < 4; ++i) Step();
  }
  Side Make() {
    Side s;
    s.engine = std::make_unique<Engine>();
    s.engine->assets().roots.insert(s.engine->assets().roots.begin(), assets);
    s.manager = s.engine->CreateNode("Network")->AddComponent<NetworkManager>();
    s.manager->playerTemplate = "player.json";
    s.manager->networkPort = 0;
    MemoryNetwork* n = net.get();
    s.manager->transportFactory = [n](const TransportLimits& l) { return std::make_unique<MemoryTransport>(*n, l); };
    return s;
  }
  void Step() {
    host.engine->Frame(1.0f / 60);
    client.engine->Frame(1.0f / 60);
    net->now += 1.0 / 60;
  }
  /// Hands `data` to `side` as if its peer had sent it, then runs a frame.
  void Inject(Side& side, Channel ch, const uint8_t* data, size_t size) {
    auto* t = dynamic_cast<MemoryTransport*>(side.manager->transport());
    if (!t) return Reset();
    // Both transports gave their one connection the first id.
    t->Deliver(net->now, {TransportEvent::Kind::Data, 1, ch, std::vector<uint8_t>(data, data + size)});
    // Only the side under test runs a frame; the other catches up now and then, so its inbox
    // stays small.
    side.engine->Frame(1.0f / 60);
    net->now += 1.0 / 60;
    if (++injected_ % 16 == 0) Step();
    if (client.manager->mode() != NetworkManager::Mode::Client || client.manager->ObjectIds().size() > 256) Reset();
  }
  std::string assets;
  std::unique_ptr<MemoryNetwork> net;
  long injected_ = 0;
  Side host, client;
};

}  // namespace zelfuzz
