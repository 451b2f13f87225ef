#pragma once
/// The house-ad server: answers the reachability probe at its root and serves the adverts of a
/// folder (rewarded/<unit>.json manifests, images/<name>.png pictures). It answers nothing else,
/// binds only the host it is given and caps what a request may carry. It runs its own thread
/// (the HTTP library's), apart from the game's main loop; the game talks to it over HTTP only.
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/core/Result.h"

namespace httplib {
class Server;
}

namespace zel {

struct AdServerSettings {
  /// Address to bind; loopback unless told otherwise.
  std::string host = "127.0.0.1";
  /// 0: a free port.
  int port = 0;
  /// Folder holding rewarded/ and images/.
  std::string folder;
  /// Largest request body accepted, bytes (the server takes no bodies: anything more is refused).
  size_t maxRequestBytes = 1024;
  /// Seconds a connection may take to send its request.
  int readTimeoutSeconds = 5;
};

class AdServer {
 public:
  explicit AdServer(AdServerSettings settings);
  ~AdServer();
  AdServer(const AdServer&) = delete;
  AdServer& operator=(const AdServer&) = delete;

  /// Binds and starts serving; the port bound, or why not.
  Result<int> Start();
  /// Stops serving and waits for the server's thread.
  void Stop();
  bool running() const { return thread_.joinable(); }
  int port() const { return port_; }
  /// "http://HOST:PORT/".
  std::string RootUrl() const;

  /// Called on the server's thread before each answer (tests hold a slow server here).
  std::function<void()> beforeAnswer;

 private:
  AdServerSettings settings_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
};

/// True for a unit id or picture stem the server will look up: 1..64 of [A-Za-z0-9_-].
bool IsAdName(const std::string& name);

}  // namespace zel
