#pragma once
/// The engine's ad services (engine.GetSystem<AdServices>()): the ad network, its consent module
/// and the main-thread executor that runs queued actions in the next frame. By default the
/// network is the game's own house-ad network and the consent module keeps the player's answer
/// in the settings store; tests hand in the scriptable doubles.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdNetwork.h"
#include "platform/ads/ConsentModule.h"
#include "platform/ads/house/HouseAdSettings.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Result.h"

namespace zel {

class Engine;
class AdServer;

class AdServices : public EngineSystem {
 public:
  explicit AdServices(Engine& engine);
  ~AdServices() override;
  int Order() const override { return -40; }
  void BeginFrame(Engine&) override;

  /// Settings of the house-ad network; read when it starts loading.
  HouseAdSettings house;

  AdNetwork& network();
  ConsentModule& consent();
  void UseNetwork(std::unique_ptr<AdNetwork> n) { network_ = std::move(n); }
  void UseConsent(std::unique_ptr<ConsentModule> c) { consent_ = std::move(c); }

  /// Runs `fn` during the next frame, on the main thread (actions queued while the queue runs
  /// wait for the frame after).
  void RunOnMainThread(std::function<void()> fn) { queue_.push_back(std::move(fn)); }
  size_t QueuedActions() const { return queue_.size(); }

  /// Starts the ad server inside this process on host:port (port 0: a free one) serving
  /// `folder`, once; returns its root link ("http://127.0.0.1:PORT/").
  Result<std::string> StartLocalServer(const std::string& folder, const std::string& host = "127.0.0.1", int port = 0);
  /// The in-process server, or null.
  AdServer* localServer() const { return server_.get(); }

 private:
  Engine& engine_;
  std::unique_ptr<AdNetwork> network_;
  std::unique_ptr<ConsentModule> consent_;
  std::unique_ptr<AdServer> server_;
  std::vector<std::function<void()>> queue_;
};

void RegisterAdsTypes();

}  // namespace zel
