#pragma once
/// Base of behaviours on a networked player object: its replicated variables (SyncVar members,
/// in declaration order, one dirty bit each), its commands and calls (Command / ClientRpc
/// members), and where this copy runs (host, client, the local player's own copy).
///
/// Wire forms: full state = every variable in order; change state = the dirty mask as a
/// var-uint, then the variables whose bit is set, in order.
#include <cstdint>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/net/RemoteCall.h"
#include "platform/net/SyncVar.h"
#include "platform/net/Transport.h"

namespace zel {

class NetworkManager;

class NetworkBehaviour : public Behaviour {
 public:
  /// Connection id the host uses for its own local player.
  static constexpr ConnectionId kLocalConnection = 0;
  /// Most replicated variables one behaviour may have (the dirty mask is 64 bits).
  static constexpr size_t kMaxSyncVars = 64;

  ~NetworkBehaviour() override;

  /// The object's network id (0 until spawned).
  uint32_t netId() const { return netId_; }
  /// This copy lives on the host.
  bool isServer() const { return server_; }
  /// This copy lives on a client (the host is a client of itself too).
  bool isClient() const { return client_; }
  /// This copy is the local player's own object.
  bool isLocalPlayer() const { return localPlayer_; }
  /// On the host: the connection that owns the object (kLocalConnection for the host's player).
  ConnectionId connectionToClient() const { return owner_; }
  /// The manager that spawned this copy (null before spawning).
  NetworkManager* manager() const { return manager_; }

  /// Called on the host once the object is spawned.
  virtual void OnStartServer() {}
  /// Called on every client once the object and its first state are in place.
  virtual void OnStartClient() {}
  /// Called after OnStartClient on the local player's own copy.
  virtual void OnStartLocalPlayer() {}
  /// Called when this copy's client side stops (the player left or the game ended).
  virtual void OnStopClient() {}
  /// Reads this behaviour's unreliable message (after the behaviour index); false when it is
  /// malformed. `fromOwner` is true on the host for the owner's own messages.
  virtual bool ReadUnreliable(WireReader& r) { return false; }

  // Replication, used by the manager and by tests of the wire forms.
  uint64_t DirtyMask() const { return dirty_; }
  void ClearDirty() { dirty_ = 0; }
  void WriteFullState(WireWriter& w) const;
  /// Writes the dirty mask and the dirty variables.
  void WriteChangeState(WireWriter& w) const;
  /// Reads a full state into the staging slots (nothing applied); false on malformed input.
  bool ReadFullState(WireReader& r);
  /// Reads a change state into the staging slots; false on malformed input (a bit with no
  /// variable counts as malformed).
  bool ReadChangeState(WireReader& r);
  /// Assigns the staged values of the last read, in declaration order, running the handlers.
  void ApplyStaged();
  const std::vector<RemoteCallBase*>& calls() const { return calls_; }
  size_t SyncVarCount() const { return vars_.size(); }

  // Engine-internal.
  void AddSyncVar(SyncVarBase* v, int& index);
  void AddCall(RemoteCallBase* c, int& index);
  void MarkDirty(uint64_t bit) { dirty_ |= bit; }
  void Bind(NetworkManager* m, uint32_t netId, bool server, bool client, bool localPlayer, ConnectionId owner);
  /// Position among the object's network behaviours.
  int behaviourIndex = 0;

 private:
  std::vector<SyncVarBase*> vars_;
  std::vector<RemoteCallBase*> calls_;
  uint64_t dirty_ = 0;
  uint64_t stagedMask_ = 0;
  NetworkManager* manager_ = nullptr;
  uint32_t netId_ = 0;
  ConnectionId owner_ = kLocalConnection;
  bool server_ = false, client_ = false, localPlayer_ = false;
};

}  // namespace zel
