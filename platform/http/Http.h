#pragma once
/// The engine's HTTP service (engine.GetSystem<Http>()): one client polled at the start of every
/// frame, so results arrive on the main thread inside the frame loop. Time limits run on the
/// engine's unscaled clock as well as the wall clock, so a headless test can pass a time limit by
/// advancing the engine instead of waiting.
#include <memory>

#include "platform/core/EngineSystem.h"
#include "platform/http/HttpClient.h"

namespace zel {

class Engine;

class Http : public EngineSystem {
 public:
  explicit Http(Engine& engine) : engine_(engine) {}
  int Order() const override { return -50; }
  void BeginFrame(Engine&) override;

  /// The client, a libcurl one unless a test gave another.
  HttpClient& client();
  /// Replaces the client (test doubles); requests of the old one are dropped.
  void Use(std::unique_ptr<HttpClient> c) { client_ = std::move(c); }
  /// Sends through the client.
  HttpRequestId Send(const HttpRequest& r, HttpClient::Callback done) { return client().Send(r, std::move(done)); }
  void Cancel(HttpRequestId id) { if (client_) client_->Cancel(id); }

 private:
  Engine& engine_;
  std::unique_ptr<HttpClient> client_;
};

}  // namespace zel
