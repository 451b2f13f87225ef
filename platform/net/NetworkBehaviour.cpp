/*
 * Collects the variables and calls that register with a behaviour, and moves variable state to and
 * from the wire. Variables are matched there by their place in vars_, so both ends must register
 * them in the same order. Reading only stages values and notes them in stagedMask_; ApplyStaged
 * assigns them later, so a failed read leaves nothing to apply.
 */
#include "platform/net/NetworkBehaviour.h"

#include <cassert>

#include "platform/core/Log.h"
#include "platform/net/NetworkManager.h"

namespace zel {

void SyncVarBase::Register(NetworkBehaviour* owner) {
  owner_ = owner;
  owner->AddSyncVar(this, index_);
}
void SyncVarBase::MarkDirty() { owner_->MarkDirty(bit()); }
// A copy that is only a client is refused; the host, and a copy not yet bound to either side, may
// assign.
bool SyncVarBase::CanAssign() const { return owner_->isServer() || !owner_->isClient(); }

RemoteCallBase::RemoteCallBase(NetworkBehaviour* owner, std::string name, bool command)
    : owner_(owner), name_(std::move(name)), command_(command) {
  owner->AddCall(this, index_);
}

void RemoteCallBase::Invoke(WireWriter& args, const std::function<void()>& local) {
  NetworkManager* m = owner_->manager();
  if (!m) {
    Log::Warning(name_ + ": objeto fora da rede; ignorado");
    return;
  }
  m->Invoke(*owner_, *this, args, local);
}

void LogUnsendable(const std::string& name) { Log::Error(name + ": argumento grande demais para a rede; não enviado"); }

NetworkBehaviour::~NetworkBehaviour() {
  if (manager_) manager_->Forget(netId_);
}

void NetworkBehaviour::AddSyncVar(SyncVarBase* v, int& index) {
  assert(vars_.size() < kMaxSyncVars);
  index = static_cast<int>(vars_.size());
  vars_.push_back(v);
}

void NetworkBehaviour::AddCall(RemoteCallBase* c, int& index) {
  index = static_cast<int>(calls_.size());
  calls_.push_back(c);
}

void NetworkBehaviour::Bind(NetworkManager* m, uint32_t netId, bool server, bool client, bool localPlayer,
                            ConnectionId owner) {
  manager_ = m;
  netId_ = netId;
  server_ = server;
  client_ = client;
  localPlayer_ = localPlayer;
  owner_ = owner;
}

void NetworkBehaviour::WriteFullState(WireWriter& w) const {
  for (auto* v : vars_) v->Write(w);
}

// The dirty bits stay set, so the same change can be written again until ClearDirty is called.
void NetworkBehaviour::WriteChangeState(WireWriter& w) const {
  w.WriteVarUInt(dirty_);
  for (auto* v : vars_)
    if (dirty_ & v->bit()) v->Write(w);
}

bool NetworkBehaviour::ReadFullState(WireReader& r) {
  // Shifting a 64-bit value by 64 is undefined, so a full set of variables gets its mask
  // separately.
  stagedMask_ = vars_.size() == 64 ? ~uint64_t{0} : (uint64_t{1} << vars_.size()) - 1;
  for (auto* v : vars_) v->ReadStaged(r);
  if (!r.ok()) stagedMask_ = 0;
  return r.ok();
}

bool NetworkBehaviour::ReadChangeState(WireReader& r) {
  uint64_t all = vars_.size() == 64 ? ~uint64_t{0} : (uint64_t{1} << vars_.size()) - 1;
  uint64_t mask = r.ReadVarUInt();
  // Three variables give all = 7, so a mask of 9 fails on its bit 8.
  if (r.ok() && (mask & ~all)) r.Fail("dirty bit without a variable");
  stagedMask_ = mask;
  for (auto* v : vars_)
    if (r.ok() && (mask & v->bit())) v->ReadStaged(r);
  if (!r.ok()) stagedMask_ = 0;
  return r.ok();
}

void NetworkBehaviour::ApplyStaged() {
  uint64_t mask = stagedMask_;
  // Cleared before the handlers run, so a nested call does not assign the same values again.
  stagedMask_ = 0;
  for (auto* v : vars_)
    if (mask & v->bit()) v->ApplyStaged();
}


}  // namespace zel
