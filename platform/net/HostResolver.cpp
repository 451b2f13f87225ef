/*
 * Runs a blocking name lookup on a detached thread and hands the result back through a State that
 * the thread and the resolver share. Start gives each lookup a State of its own, so a late answer
 * cannot land in a newer search. Pending and Answer look at the current State under its mutex and
 * do not wait for the lookup itself.
 */
#include "platform/net/HostResolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <mutex>
#include <optional>
#include <thread>

namespace zel {

struct HostResolver::State {
  std::mutex mutex;
  std::optional<Result<std::string>> answer;
};

Result<std::string> HostResolver::SystemLookup(const std::string& name) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Without a socket type, getaddrinfo may list the same address once per type.
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  const int rc = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
  if (rc != 0) return Error{gai_strerror(rc)};
  std::string text;
  for (addrinfo* a = found; a && text.empty(); a = a->ai_next) {
    if (a->ai_family != AF_INET) continue;
    char buf[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, buf, sizeof buf)) text = buf;
  }
  ::freeaddrinfo(found);
  if (text.empty()) return Error{"sem endereço IPv4"};
  return text;
}

HostResolver::~HostResolver() { Cancel(); }

void HostResolver::Start(const std::string& name) {
  Cancel();
  auto state = std::make_shared<State>();
  state_ = state;
  // The thread keeps its own share: an abandoned lookup writes into a state no one reads.
  std::thread([state, lookup = lookup, name] {
    // The lookup runs before the lock is taken; holding the mutex through it would stall Pending
    // for as long as the resolver blocks.
    Result<std::string> r = lookup ? lookup(name) : Result<std::string>(Error{"sem resolvedor"});
    std::lock_guard lock(state->mutex);
    state->answer.emplace(std::move(r));
  }).detach();
}

void HostResolver::Cancel() { state_.reset(); }

bool HostResolver::Pending() const {
  if (!state_) return false;
  std::lock_guard lock(state_->mutex);
  return !state_->answer.has_value();
}

Result<std::string> HostResolver::Answer() const {
  if (!state_) return Error{"nenhuma busca"};
  std::lock_guard lock(state_->mutex);
  if (!state_->answer) return Error{"ainda buscando"};
  return *state_->answer;
}

}  // namespace zel
