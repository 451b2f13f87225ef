#pragma once
/// Starts and stops the host or the client and keeps one player object per connection on
/// every device, the host's own player included. Player objects are made from `playerTemplate`
/// and owned by their connection; their NetworkBehaviours replicate through this manager.
///
/// The host is the authority: it spawns objects, sends each new client every object's full
/// state, sends change states at `syncRate`, accepts commands only from an object's owner and
/// sends calls to every client except the owner. A host that stops ends its clients; a client
/// whose host stops, or stays silent for `timeout`, stops. Messages from outside are checked
/// whole before anything changes; a malformed one is logged and ignored.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Reflect.h"
#include "platform/net/NetMessage.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Transport.h"

namespace zel {

class NetworkManager : public Behaviour {
 public:
  enum class Mode { Offline, Host, Client };

  /// Address a client connects to (dotted IPv4).
  std::string networkAddress = "127.0.0.1";
  /// UDP port the host listens on, 1..65535 (0 on a host: any free port, see ListenPort()).
  int networkPort = 7777;
  /// Most clients the host accepts at once.
  int maxConnections = 16;
  /// Template of the player object, one per connection.
  std::string playerTemplate;
  /// Change states the host sends per second, Hz.
  float syncRate = 20.0f;
  /// A connection silent for this long is closed, s.
  float timeout = 5.0f;
  ZEL_FIELDS(networkAddress, networkPort, maxConnections, playerTemplate, syncRate, timeout)

  /// Makes the transport for each start (default: ENet). Tests put a MemoryTransport here.
  std::function<std::unique_ptr<Transport>(const TransportLimits&)> transportFactory;

  NetworkManager();
  ~NetworkManager() override;

  /// Hosts a game on networkPort and spawns the host's own player. False when it cannot bind.
  bool StartHost();
  /// Ends the game for everyone connected.
  void StopHost();
  /// Connects to networkAddress:networkPort. False when the address is not a dotted IPv4.
  bool StartClient();
  void StopClient();
  Mode mode() const { return mode_; }
  bool isServer() const { return mode_ == Mode::Host; }
  /// True while hosting or connected (or connecting) as a client.
  bool isClient() const { return mode_ != Mode::Offline; }
  /// A client's connection to its host is up.
  bool isConnected() const { return mode_ == Mode::Host || connected_; }
  uint16_t ListenPort() const;

  /// Host: a client connected / left (its connection id).
  Event<ConnectionId> onServerConnect, onServerDisconnect;
  /// Client: connected to the host / stopped (host gone, time-out or StopClient).
  Event<> onClientConnect, onClientDisconnect;

  /// The spawned object with this id (null if none).
  Node* FindObject(uint32_t netId) const;
  /// Net ids of every spawned object, in spawn order.
  std::vector<uint32_t> ObjectIds() const;
  /// Connections the host serves now.
  std::vector<ConnectionId> Connections() const;
  Transport* transport() const { return transport_.get(); }

  // Engine-internal (NetworkSystem, NetworkBehaviour, RemoteCall, NetworkTransform).
  void Receive();
  void Send();
  void Forget(uint32_t netId);
  void Invoke(NetworkBehaviour& b, RemoteCallBase& call, WireWriter& args, const std::function<void()>& local);
  /// Sends an unreliable message of behaviour `b`: from the owner to the host, or from the
  /// host to every client but `except` (the owner's connection, or none).
  void SendUnreliable(NetworkBehaviour& b, const WireWriter& body);
  void OnCreate() override;
  void OnDestroy() override;

 private:
  struct Object {
    Node* node = nullptr;
    std::vector<NetworkBehaviour*> behaviours;
    ConnectionId owner = NetworkBehaviour::kLocalConnection;
  };
  TransportLimits Limits() const;
  bool OpenTransport();
  void CloseAll();
  uint32_t SpawnPlayer(ConnectionId owner);
  Object* Instantiate(uint32_t netId, bool localPlayer, ConnectionId owner);
  void WriteSpawn(WireWriter& w, uint32_t netId, const Object& o, bool owned) const;
  void Despawn(uint32_t netId, bool tellClients);
  void SyncDirty();
  void SendTo(ConnectionId c, Channel ch, const WireWriter& w);
  void SendToAll(Channel ch, const WireWriter& w, ConnectionId except);
  void HandleHostMessage(ConnectionId from, Channel ch, std::span<const uint8_t> data);
  void HandleClientMessage(Channel ch, std::span<const uint8_t> data);
  bool HandleSpawn(WireReader& r, uint32_t netId);
  bool HandleState(WireReader& r, uint32_t netId);
  void Malformed(const std::string& what, const std::string& why);
  Object* FindBehaviour(WireReader& r, uint32_t netId, NetworkBehaviour*& b);

  std::unique_ptr<Transport> transport_;
  Mode mode_ = Mode::Offline;
  bool connected_ = false;
  ConnectionId hostConnection_ = 0;
  std::map<ConnectionId, uint32_t> players_;  // host: connection -> its player object
  std::map<uint32_t, Object> objects_;
  uint32_t nextNetId_ = 1;
  double lastSync_ = -1e9;
};

}  // namespace zel
