#pragma once
/// Looks up a host name's IPv4 address without holding up the frame: the lookup runs on a
/// thread of its own and the caller polls for it each frame. A lookup that outlives its caller
/// (a time-out, a ride left) finishes on its own and is thrown away.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Result.h"

namespace zel {

class HostResolver {
 public:
  /// The blocking lookup run on the thread: dotted IPv4 text, or why not. Default: the system's
  /// resolver (hosts file, DNS), IPv4 only. Tests put a lookup of their own here.
  using Lookup = std::function<Result<std::string>(const std::string& name)>;
  static Result<std::string> SystemLookup(const std::string& name);
  Lookup lookup = SystemLookup;

  HostResolver() = default;
  ~HostResolver();
  HostResolver(const HostResolver&) = delete;
  HostResolver& operator=(const HostResolver&) = delete;

  /// Starts looking `name` up; an earlier lookup still running is abandoned.
  void Start(const std::string& name);
  /// Abandons the lookup (its result, when it comes, goes nowhere).
  void Cancel();
  /// True while a started lookup has no answer yet.
  bool Pending() const;
  /// The answer once it came (call when !Pending()): the dotted address or the lookup's error.
  Result<std::string> Answer() const;
  bool Started() const { return state_ != nullptr; }

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace zel
