#pragma once
/// Web requests without blocking the frame: libcurl's multi interface, polled at every frame
/// start (engine.GetSystem<HttpClient>()). A request is a shared handle whose fields fill in
/// when it ends; releasing the handle early cancels it. Only http and https, a few redirects,
/// a time limit and a size limit: the links come from settings and data, not from the code.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"

namespace zel {

class Engine;

struct HttpRequest {
  std::string url;
  /// The request ended (successfully or not).
  bool isDone = false;
  /// HTTP status of the answer (0: no answer).
  long status = 0;
  std::string body;
  /// Non-empty when the request failed: no connection, a time-out, too large, or an HTTP status
  /// of 400 or more.
  std::string error;
  bool ok() const { return isDone && error.empty(); }
};

struct HttpOptions {
  /// Whole request, ms.
  long timeoutMs = 10000;
  /// Largest body kept, bytes; a larger one fails the request.
  size_t maxBytes = 1 << 20;
  long maxRedirects = 3;
};

class HttpClient : public EngineSystem {
 public:
  explicit HttpClient(Engine& engine);
  ~HttpClient() override;
  int Order() const override { return -900; }
  void BeginFrame(Engine&) override;

  /// Starts a GET. A bad link fails at once (the handle comes back done, with its error).
  std::shared_ptr<HttpRequest> Get(const std::string& url, const HttpOptions& options = {});
  /// Does the transfers' pending work without waiting (BeginFrame calls it).
  void Poll();
  /// Requests not yet ended.
  size_t Pending() const { return transfers_.size(); }

  /// One transfer under way (curl's write callback fills it).
  struct Transfer;

 private:
  void Finish(Transfer& t, int curlCode);
  void* multi_ = nullptr;
  std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace zel
