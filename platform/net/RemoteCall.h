#pragma once
/// Commands (the owner's client to the host, on the sender's own object) and calls (the host to
/// every client except the owner's) of a NetworkBehaviour, both on the reliable channel.
/// Declare them as members; each takes the next wire index of its behaviour:
///
///   Command<int> CmdSetAnim{this, "CmdSetAnim", &NetPlayer::DoSetAnim};
///   ClientRpc<NetString> RpcChangeBikeColor{this, "RpcChangeBikeColor", &NetPlayer::DoChangeBikeColor};
///
/// Calling one (CmdSetAnim(3)) sends it; the handler runs where it arrives.
#include <functional>
#include <string>
#include <tuple>

#include "platform/net/WireValue.h"

namespace zel {

class NetworkBehaviour;

class RemoteCallBase {
 public:
  virtual ~RemoteCallBase() = default;
  const std::string& name() const { return name_; }
  bool isCommand() const { return command_; }
  int index() const { return index_; }
  /// Reads the arguments (all of them, nothing after) and returns the bound handler, or an
  /// empty function when the input is short, long or malformed (r.error() says why).
  virtual std::function<void()> Decode(WireReader& r) = 0;

 protected:
  RemoteCallBase(NetworkBehaviour* owner, std::string name, bool command);
  /// Sends the encoded arguments (or runs `local` where the call applies here too).
  void Invoke(WireWriter& args, const std::function<void()>& local);
  NetworkBehaviour* owner_;
  std::string name_;
  bool command_;
  int index_ = 0;
};

template <bool IsCommand, class... A>
class RemoteCall : public RemoteCallBase {
 public:
  using Handler = std::function<void(A...)>;
  RemoteCall(NetworkBehaviour* owner, std::string name, Handler fn)
      : RemoteCallBase(owner, std::move(name), IsCommand), fn_(std::move(fn)) {}
  template <class C>
  RemoteCall(C* owner, std::string name, void (C::*fn)(A...))
      : RemoteCall(owner, std::move(name), [owner, fn](A... a) { (owner->*fn)(std::move(a)...); }) {}

  void operator()(A... a) {
    WireWriter w;
    bool ok = (WireValue<A>::Write(w, a) && ...);
    if (!ok) return Refuse();
    Invoke(w, [this, t = std::make_tuple(a...)] { std::apply(fn_, t); });
  }

  std::function<void()> Decode(WireReader& r) override {
    // Braced initialisation reads the arguments left to right, in wire order.
    std::tuple<A...> args{WireValue<A>::Read(r)...};
    if (!r.Finish()) return {};
    return [this, args = std::move(args)] { std::apply(fn_, args); };
  }

 private:
  void Refuse();
  Handler fn_;
};

template <class... A>
using Command = RemoteCall<true, A...>;
template <class... A>
using ClientRpc = RemoteCall<false, A...>;

void LogUnsendable(const std::string& name);

template <bool IsCommand, class... A>
void RemoteCall<IsCommand, A...>::Refuse() {
  LogUnsendable(name_);
}

}  // namespace zel
