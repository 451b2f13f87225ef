/*
 * Runs one network session, as host or client, over a transport made afresh at each start. Receive
 * drains the transport's events into connection handling and the two message handlers; Send writes
 * pending changes and flushes. objects_ maps net ids to spawned objects on both sides, while
 * players_ is filled only on the host and decides who receives messages. Behaviours and calls
 * travel as positions in lists, so both ends must build the same player object. Hooks and event
 * listeners can stop the session midway, so state is looked up again after them.
 */
#include "platform/net/NetworkManager.h"

#include <arpa/inet.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/net/NetworkSystem.h"
#include "platform/net/enet/EnetTransport.h"

namespace zel {

NetworkManager::NetworkManager() {
  transportFactory = [](const TransportLimits& l) { return std::make_unique<enet::EnetTransport>(l); };
}

NetworkManager::~NetworkManager() {
  for (auto& [id, o] : objects_)
    for (auto* b : o.behaviours) b->Bind(nullptr, 0, false, false, false, 0);
}

void NetworkManager::OnCreate() { engine().GetSystem<NetworkSystem>().Add(this); }

void NetworkManager::OnDestroy() {
  if (mode_ == Mode::Host) StopHost();
  if (mode_ == Mode::Client) StopClient();
  engine().GetSystem<NetworkSystem>().Remove(this);
}

TransportLimits NetworkManager::Limits() const {
  TransportLimits l;
  // Clamped to 0.5 to 60 s before conversion: the default 5 s gives 5000 ms, and 0 gives 500 ms.
  // Read at each start, so a later change waits for the next session.
  l.timeoutMs = static_cast<uint32_t>(std::clamp(timeout, 0.5f, 60.0f) * 1000.0f);
  return l;
}

bool NetworkManager::OpenTransport() {
  if (mode_ == Mode::Host) StopHost();
  if (mode_ == Mode::Client) StopClient();
  transport_ = transportFactory(Limits());
  return transport_ != nullptr;
}

uint16_t NetworkManager::ListenPort() const { return transport_ && mode_ == Mode::Host ? transport_->Port() : 0; }

bool NetworkManager::StartHost() {
  if (networkPort < 0 || networkPort > 65535) {
    Log::Error("Rede: porta inválida " + std::to_string(networkPort));
    return false;
  }
  if (!OpenTransport() || !transport_->Listen(static_cast<uint16_t>(networkPort), maxConnections)) {
    Log::Error("Rede: não foi possível abrir a porta " + std::to_string(networkPort));
    transport_.reset();
    return false;
  }
  // The mode is set before the spawn because Instantiate binds behaviours as server ones only in
  // host mode.
  mode_ = Mode::Host;
  lastSync_ = engine().time.unscaledTime;
  if (!SpawnPlayer(NetworkBehaviour::kLocalConnection)) {
    StopHost();
    return false;
  }
  return true;
}

void NetworkManager::StopHost() {
  if (mode_ != Mode::Host) return;
  CloseAll();
}

bool NetworkManager::StartClient() {
  in_addr probe{};
  if (networkPort < 1 || networkPort > 65535 || inet_pton(AF_INET, networkAddress.c_str(), &probe) != 1) {
    Log::Error("Rede: endereço inválido " + networkAddress + ":" + std::to_string(networkPort));
    return false;
  }
  if (!OpenTransport() || !transport_->Connect(networkAddress, static_cast<uint16_t>(networkPort))) {
    Log::Error("Rede: não foi possível conectar a " + networkAddress);
    transport_.reset();
    return false;
  }
  mode_ = Mode::Client;
  connected_ = false;
  return true;
}

void NetworkManager::StopClient() {
  if (mode_ != Mode::Client) return;
  CloseAll();
  // Fired last, when the mode is Offline and the objects are gone; a client that never got
  // connected fires it too.
  onClientDisconnect.Invoke();
}

void NetworkManager::CloseAll() {
  // Ids are copied first because Despawn erases from objects_ while the loop runs. The transport
  // is closed after the objects, so OnStopClient still sees the session's mode.
  std::vector<uint32_t> ids = ObjectIds();
  for (uint32_t id : ids) Despawn(id, false);
  if (transport_) transport_->Close();
  transport_.reset();
  players_.clear();
  mode_ = Mode::Offline;
  connected_ = false;
}

Node* NetworkManager::FindObject(uint32_t netId) const {
  auto it = objects_.find(netId);
  return it == objects_.end() ? nullptr : it->second.node;
}

std::vector<uint32_t> NetworkManager::ObjectIds() const {
  std::vector<uint32_t> out;
  for (auto& [id, o] : objects_) out.push_back(id);
  return out;
}

std::vector<ConnectionId> NetworkManager::Connections() const {
  std::vector<ConnectionId> out;
  for (auto& [c, id] : players_) out.push_back(c);
  return out;
}

void NetworkManager::Forget(uint32_t netId) { objects_.erase(netId); }

NetworkManager::Object* NetworkManager::Instantiate(uint32_t netId, bool localPlayer, ConnectionId owner) {
  Node* node = nullptr;
  if (playerTemplate.empty()) {
    node = engine().CreateNode("Player");
  } else {
    auto r = engine().Instantiate(playerTemplate);
    if (!r) {
      Log::Error("Rede: " + r.error());
      return nullptr;
    }
    node = *r;
  }
  Object& o = objects_[netId];
  o.node = node;
  o.owner = owner;
  o.behaviours = node->GetComponentsInChildren<NetworkBehaviour>(true);
  // The position found here is the index sent on the wire; hierarchies that differ between host
  // and client would address the wrong behaviour.
  for (size_t i = 0; i < o.behaviours.size(); ++i) {
    o.behaviours[i]->behaviourIndex = static_cast<int>(i);
    o.behaviours[i]->Bind(this, netId, mode_ == Mode::Host, true, localPlayer, owner);
  }
  return &o;
}

// Start hooks run before the Spawn messages are written, so values they set travel in the full
// state; the dirty marks are then cleared to keep the next sync from repeating them.
uint32_t NetworkManager::SpawnPlayer(ConnectionId owner) {
  uint32_t netId = nextNetId_++;
  Object* o = Instantiate(netId, owner == NetworkBehaviour::kLocalConnection, owner);
  if (!o) return 0;
  // A copy, since a hook may despawn the object and take its vector along; the second lookup
  // notices this and returns 0.
  auto behaviours = o->behaviours;
  for (auto* b : behaviours) b->OnStartServer();
  for (auto* b : behaviours) b->OnStartClient();
  if (owner == NetworkBehaviour::kLocalConnection)
    for (auto* b : behaviours) b->OnStartLocalPlayer();
  auto it = objects_.find(netId);
  if (it == objects_.end()) return 0;
  if (owner != NetworkBehaviour::kLocalConnection) players_[owner] = netId;
  for (auto& [c, pid] : players_) {
    WireWriter w;
    // Only the owner's copy is marked owned: when connection 3 joins 1 and 2, they read false and
    // 3 reads true.
    WriteSpawn(w, netId, it->second, c == owner);
    SendTo(c, Channel::Reliable, w);
  }
  for (auto* b : behaviours) b->ClearDirty();
  return netId;
}

// No behaviour count or length is written. HandleSpawn relies on having the same behaviours in the
// same order to know where each state ends.
void NetworkManager::WriteSpawn(WireWriter& w, uint32_t netId, const Object& o, bool owned) const {
  w.WriteByte(static_cast<uint8_t>(NetMessage::Spawn));
  w.WriteVarUInt(netId);
  w.WriteBool(owned);
  for (auto* b : o.behaviours) b->WriteFullState(w);
}

// An unknown id does nothing, which covers the placeholder 0 of a connection whose player failed
// to spawn. OnStopClient runs before unbinding, so hooks can still reach the manager.
void NetworkManager::Despawn(uint32_t netId, bool tellClients) {
  auto it = objects_.find(netId);
  if (it == objects_.end()) return;
  auto behaviours = it->second.behaviours;
  Node* node = it->second.node;
  for (auto* b : behaviours) b->OnStopClient();
  for (auto* b : behaviours) b->Bind(nullptr, 0, false, false, false, 0);
  // Erased by id, not through the iterator, which a hook could have invalidated by removing the
  // object.
  objects_.erase(netId);
  if (node && !node->IsDestroying()) engine().Destroy(node);
  if (tellClients && mode_ == Mode::Host) {
    WireWriter w;
    w.WriteByte(static_cast<uint8_t>(NetMessage::Despawn));
    w.WriteVarUInt(netId);
    SendToAll(Channel::Reliable, w, NetworkBehaviour::kLocalConnection);
  }
}

void NetworkManager::SendTo(ConnectionId c, Channel ch, const WireWriter& w) {
  if (c == NetworkBehaviour::kLocalConnection || !transport_) return;
  if (!transport_->Send(c, ch, w.bytes()) && ch == Channel::Reliable)
    Log::Error("Rede: mensagem de " + std::to_string(w.size()) + " bytes não enviada");
}

void NetworkManager::SendToAll(Channel ch, const WireWriter& w, ConnectionId except) {
  for (auto& [c, pid] : players_)
    if (c != except) SendTo(c, ch, w);
}

void NetworkManager::Receive() {
  if (!transport_) return;
  TransportEvent e;
  // Checked on every pass because a handler or event listener may stop the session and reset the
  // transport.
  while (transport_ && transport_->Poll(e)) {
    if (mode_ == Mode::Host) {
      switch (e.kind) {
        case TransportEvent::Kind::Connected:
          if (players_.count(e.connection)) break;
          // Pending changes go to the others first, so the newcomer's full state is not followed
          // by the same changes again.
          SyncDirty();
          // Entered only after SyncDirty, so those changes skip the newcomer, and before the
          // spawns, with 0 meaning no player yet. If objects 1 and 2 exist, it receives them as
          // unowned, then its own object 3 as owned.
          players_[e.connection] = 0;
          for (auto& [id, o] : objects_) {
            WireWriter w;
            WriteSpawn(w, id, o, false);
            SendTo(e.connection, Channel::Reliable, w);
          }
          SpawnPlayer(e.connection);
          onServerConnect.Invoke(e.connection);
          break;
        case TransportEvent::Kind::Disconnected: {
          auto it = players_.find(e.connection);
          if (it == players_.end()) break;
          uint32_t pid = it->second;
          // Removed before Despawn, so the Despawn message goes only to the connections that
          // remain.
          players_.erase(it);
          Despawn(pid, true);
          onServerDisconnect.Invoke(e.connection);
          break;
        }
        case TransportEvent::Kind::Data:
          if (players_.count(e.connection)) HandleHostMessage(e.connection, e.channel, e.data);
          break;
      }
    } else if (mode_ == Mode::Client) {
      switch (e.kind) {
        case TransportEvent::Kind::Connected:
          if (connected_) break;
          connected_ = true;
          hostConnection_ = e.connection;
          onClientConnect.Invoke();
          break;
        case TransportEvent::Kind::Disconnected:
          Log::Info("Rede: conexão com o host encerrada");
          StopClient();
          // StopClient has dropped the transport, and a listener may already have opened another;
          // its events wait for the next call.
          return;
        case TransportEvent::Kind::Data:
          if (connected_ && e.connection == hostConnection_) HandleClientMessage(e.channel, e.data);
          break;
      }
    }
  }
}

void NetworkManager::Malformed(const std::string& what, const std::string& why) {
  Log::Warning("Rede: mensagem inválida (" + what + "): " + why);
}

NetworkManager::Object* NetworkManager::FindBehaviour(WireReader& r, uint32_t netId, NetworkBehaviour*& b) {
  b = nullptr;
  uint64_t idx = r.ReadVarUInt();
  if (!r.ok()) return nullptr;
  auto it = objects_.find(netId);
  if (it == objects_.end()) {
    r.Fail("unknown object " + std::to_string(netId));
    return nullptr;
  }
  if (idx >= it->second.behaviours.size()) {
    r.Fail("no behaviour " + std::to_string(idx));
    return nullptr;
  }
  b = it->second.behaviours[idx];
  return &it->second;
}

void NetworkManager::HandleHostMessage(ConnectionId from, Channel ch, std::span<const uint8_t> data) {
  WireReader r(data);
  auto kind = static_cast<NetMessage>(r.ReadByte());
  uint32_t netId = static_cast<uint32_t>(r.ReadVarUIntAtMost(UINT32_MAX, "net id"));
  if (!r.ok()) return Malformed("cabeçalho", r.error());
  // Poses must come on the unreliable channel and all other kinds must not: a Pose on Reliable
  // gives true != false, a Command on Unreliable false != true, and both are refused.
  if ((kind == NetMessage::Pose) != (ch == Channel::Unreliable)) return Malformed("canal", "wrong channel");
  NetworkBehaviour* b = nullptr;
  if (kind == NetMessage::Command || kind == NetMessage::Rpc) {
    Object* o = FindBehaviour(r, netId, b);
    uint64_t idx = r.ReadVarUInt();
    // The object is tested first because b is null whenever o is. A reader that is still fine here
    // means that the call index was out of range.
    if (!o || !r.ok() || idx >= b->calls().size()) return Malformed("comando", r.ok() ? "no such call" : r.error());
    RemoteCallBase* call = b->calls()[idx];
    // The kind byte is not relied on: Command and Rpc share this branch, and the call's own type
    // decides.
    if (!call->isCommand()) {
      Log::Error("RPC " + call->name() + " called on server.");
      return;
    }
    if (o->owner != from) {
      Log::Warning("Command " + call->name() + " recusado: a conexão " + std::to_string(from) +
                   " não é dona do objeto " + std::to_string(netId));
      return;
    }
    auto run = call->Decode(r);
    if (!run) return Malformed(call->name(), r.error());
    run();
    return;
  }
  if (kind == NetMessage::Pose) {
    Object* o = FindBehaviour(r, netId, b);
    if (!o) return Malformed("pose", r.error());
    if (o->owner != from) return;  // only the owner moves its object
    if (!b->ReadUnreliable(r)) return Malformed("pose", r.error());
    // The bytes are passed on unchanged, header included, because clients read poses in the same
    // layout; this happens only after ReadUnreliable has accepted them.
    WireWriter relay;
    relay.WriteRaw(data);
    SendToAll(Channel::Unreliable, relay, from);
    return;
  }
  Malformed("tipo " + std::to_string(static_cast<int>(kind)), "not a client message");
}

void NetworkManager::HandleClientMessage(Channel ch, std::span<const uint8_t> data) {
  WireReader r(data);
  auto kind = static_cast<NetMessage>(r.ReadByte());
  uint32_t netId = static_cast<uint32_t>(r.ReadVarUIntAtMost(UINT32_MAX, "net id"));
  if (!r.ok()) return Malformed("cabeçalho", r.error());
  if ((kind == NetMessage::Pose) != (ch == Channel::Unreliable)) return Malformed("canal", "wrong channel");
  NetworkBehaviour* b = nullptr;
  switch (kind) {
    case NetMessage::Spawn:
      if (!HandleSpawn(r, netId)) Malformed("spawn", r.error());
      return;
    case NetMessage::Despawn:
      if (!r.Finish()) return Malformed("despawn", r.error());
      Despawn(netId, false);
      return;
    case NetMessage::State:
      if (!HandleState(r, netId)) Malformed("estado", r.error());
      return;
    case NetMessage::Command:
    case NetMessage::Rpc: {
      Object* o = FindBehaviour(r, netId, b);
      uint64_t idx = r.ReadVarUInt();
      if (!o || !r.ok() || idx >= b->calls().size()) return Malformed("chamada", r.ok() ? "no such call" : r.error());
      RemoteCallBase* call = b->calls()[idx];
      if (call->isCommand()) {
        Log::Error("Command " + call->name() + " called on client.");
        return;
      }
      auto run = call->Decode(r);
      if (!run) return Malformed(call->name(), r.error());
      run();
      return;
    }
    case NetMessage::Pose: {
      Object* o = FindBehaviour(r, netId, b);
      if (!o) return Malformed("pose", r.error());
      if (b->isLocalPlayer()) return;  // our own pose coming back
      if (!b->ReadUnreliable(r)) Malformed("pose", r.error());
      return;
    }
  }
  Malformed("tipo " + std::to_string(static_cast<int>(kind)), "unknown message");
}

bool NetworkManager::HandleSpawn(WireReader& r, uint32_t netId) {
  bool owned = r.ReadBool();
  if (!r.ok()) return false;
  if (objects_.count(netId)) {
    r.Fail("object " + std::to_string(netId) + " exists");
    return false;
  }
  // One player per connection plus the host's: a host cannot make us hold more.
  if (objects_.size() > static_cast<size_t>(std::max(0, maxConnections))) {
    // With maxConnections 16 the 17th object is still accepted, since 16 > 16 is false; the 18th
    // is refused. This is the client's own setting, so one below the host's can refuse genuine
    // players.
    r.Fail("more players than connections");
    return false;
  }
  Object* o = Instantiate(netId, owned, owned ? NetworkBehaviour::kLocalConnection : 1);
  if (!o) {
    r.Fail("player template failed");
    return false;
  }
  auto behaviours = o->behaviours;
  bool ok = true;
  for (auto* b : behaviours) ok = ok && b->ReadFullState(r);
  ok = ok && r.Finish();
  if (!ok) {
    // Undone by hand rather than through Despawn, which would call OnStopClient on behaviours that
    // never had OnStartClient.
    Node* node = o->node;
    for (auto* b : behaviours) b->Bind(nullptr, 0, false, false, false, 0);
    objects_.erase(netId);
    engine().Destroy(node);
    return false;
  }
  // Each pass covers the whole object before the next begins, so the first start hook already sees
  // the states of all its behaviours.
  for (auto* b : behaviours) b->ApplyStaged();
  for (auto* b : behaviours) b->OnStartClient();
  if (owned)
    for (auto* b : behaviours) b->OnStartLocalPlayer();
  return true;
}

bool NetworkManager::HandleState(WireReader& r, uint32_t netId) {
  auto it = objects_.find(netId);
  if (it == objects_.end()) {
    r.Fail("unknown object " + std::to_string(netId));
    return false;
  }
  auto behaviours = it->second.behaviours;
  // Every behaviour is read before one is applied: if the second of three fails, the first keeps
  // its old values.
  for (auto* b : behaviours)
    if (!b->ReadChangeState(r)) return false;
  if (!r.Finish()) return false;
  for (auto* b : behaviours) b->ApplyStaged();
  return true;
}

namespace {

// A command or a call on the wire: which object, which of its behaviours, which call, its arguments.
WireWriter CallMessage(NetMessage kind, const NetworkBehaviour& b, const RemoteCallBase& call, const WireWriter& args) {
  // The order mirrors the reads in both handlers: kind and net id, behaviour index in
  // FindBehaviour, then call index. Arguments have no length in front and run to the end of the
  // message.
  WireWriter w;
  w.WriteByte(static_cast<uint8_t>(kind));
  w.WriteVarUInt(b.netId());
  w.WriteVarUInt(static_cast<uint64_t>(b.behaviourIndex));
  w.WriteVarUInt(static_cast<uint64_t>(call.index()));
  w.WriteRaw(args.bytes());
  return w;
}

}  // namespace

void NetworkManager::Invoke(NetworkBehaviour& b, RemoteCallBase& call, WireWriter& args,
                            const std::function<void()>& local) {
  if (call.isCommand()) {
    if (mode_ == Mode::Host) {
      if (b.connectionToClient() == NetworkBehaviour::kLocalConnection) return local();
      Log::Warning("Command " + call.name() + " recusado: o objeto pertence a outra conexão");
      return;
    }
    if (mode_ != Mode::Client || !connected_ || !b.isLocalPlayer()) {
      Log::Warning("Command " + call.name() + " recusado: só o dono conectado envia comandos");
      return;
    }
    WireWriter w = CallMessage(NetMessage::Command, b, call, args);
    if (!transport_->Send(hostConnection_, Channel::Reliable, w.bytes()))
      Log::Error("Command " + call.name() + ": mensagem de " + std::to_string(w.size()) + " bytes não enviada");
    return;
  }
  if (mode_ != Mode::Host) {
    Log::Warning("RPC " + call.name() + " recusada: só o host envia chamadas");
    return;
  }
  WireWriter w = CallMessage(NetMessage::Rpc, b, call, args);
  // The owner is left out on both paths. With clients 1, 2 and 3 and an object of 2, the call goes
  // to 1 and 3 and runs on the host; for the host's own object all three get it and the host does
  // not run it.
  ConnectionId owner = b.connectionToClient();
  SendToAll(Channel::Reliable, w, owner);
  if (owner != NetworkBehaviour::kLocalConnection) local();
}

void NetworkManager::SendUnreliable(NetworkBehaviour& b, const WireWriter& body) {
  if (!transport_ || !b.manager()) return;
  WireWriter w;
  w.WriteByte(static_cast<uint8_t>(NetMessage::Pose));
  w.WriteVarUInt(b.netId());
  w.WriteVarUInt(static_cast<uint64_t>(b.behaviourIndex));
  w.WriteRaw(body.bytes());
  if (mode_ == Mode::Host)
    SendToAll(Channel::Unreliable, w, b.connectionToClient());
  else if (mode_ == Mode::Client && connected_)
    transport_->Send(hostConnection_, Channel::Unreliable, w.bytes());
}

void NetworkManager::SyncDirty() {
  for (auto& [id, o] : objects_) {
    bool dirty = false;
    for (auto* b : o.behaviours) dirty = dirty || b->DirtyMask() != 0;
    if (!dirty) continue;
    WireWriter w;
    w.WriteByte(static_cast<uint8_t>(NetMessage::State));
    w.WriteVarUInt(id);
    // Clean behaviours write too, because HandleState reads one change state per behaviour, in
    // order and without indexes.
    for (auto* b : o.behaviours) b->WriteChangeState(w);
    SendToAll(Channel::Reliable, w, NetworkBehaviour::kLocalConnection);
    for (auto* b : o.behaviours) b->ClearDirty();
  }
}

void NetworkManager::Send() {
  if (!transport_) return;
  if (mode_ == Mode::Host) {
    double now = engine().time.unscaledTime;
    // The lower bound keeps 1 / rate finite: a syncRate of 0 means one sync every 10 s.
    float rate = std::clamp(syncRate, 0.1f, 1000.0f);
    // The small tolerance lets rounding pass: at 20 Hz, 0.0499995 s counts as the 0.05 s interval.
    // lastSync_ then takes the current time, so a long frame is followed by one sync, not several
    // to catch up.
    if (now - lastSync_ >= 1.0 / rate - 1e-6) {
      lastSync_ = now;
      SyncDirty();
    }
  }
  if (transport_) transport_->Flush();
}

}  // namespace zel
