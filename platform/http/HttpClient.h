#pragma once
/// The HTTP client behind the engine: sends requests without blocking and reports each result
/// once, from Poll(), on the caller's thread. Test doubles answer by script.
#include <functional>

#include "platform/http/HttpTypes.h"

namespace zel {

class HttpClient {
 public:
  using Callback = std::function<void(const HttpResult&)>;
  virtual ~HttpClient() = default;
  /// Starts a request; `done` is called from a later Poll() (never from inside Send).
  virtual HttpRequestId Send(const HttpRequest& request, Callback done) = 0;
  /// Drops a request: its callback is never called.
  virtual void Cancel(HttpRequestId id) = 0;
  /// Moves the transfers on and reports the finished ones; `now` is the caller's clock, seconds.
  virtual void Poll(double now) = 0;
  /// Requests sent and not yet reported or cancelled.
  virtual size_t Pending() const = 0;
};

}  // namespace zel
