/*
 * Builds the house network and consent module on first use unless others were handed in, runs
 * queued actions in BeginFrame, and owns the in-process ad server.
 */
#include "platform/ads/AdServices.h"

#include "platform/ads/house/AdServer.h"
#include "platform/ads/house/HouseAdNetwork.h"
#include "platform/ads/house/HouseAdView.h"
#include "platform/ads/house/HouseConsent.h"
#include "platform/core/Engine.h"
#include "platform/core/TypeRegistry.h"

namespace zel {

AdServices::AdServices(Engine& engine) : engine_(engine) {}

AdServices::~AdServices() {
  if (server_) server_->Stop();
}

AdNetwork& AdServices::network() {
  if (!network_) network_ = std::make_unique<HouseAdNetwork>(engine_, *this);
  return *network_;
}

ConsentModule& AdServices::consent() {
  if (!consent_) consent_ = std::make_unique<HouseConsent>(engine_, *this);
  return *consent_;
}

void AdServices::BeginFrame(Engine&) {
  if (queue_.empty()) return;
  // Emptying the queue before running it keeps this loop valid when an action queues another: if A
  // queues B, A runs now and B in the next BeginFrame.
  auto run = std::move(queue_);
  queue_.clear();
  for (auto& fn : run)
    if (fn) fn();
}

Result<std::string> AdServices::StartLocalServer(const std::string& folder, const std::string& host, int port) {
  if (server_ && server_->running()) return server_->RootUrl();
  AdServerSettings s;
  s.folder = folder;
  s.host = host;
  s.port = port;
  server_ = std::make_unique<AdServer>(s);
  auto bound = server_->Start();
  if (!bound) {
    // Dropping the failed server makes localServer() null again, so a later call can retry with
    // other settings.
    server_.reset();
    return Error{bound.error()};
  }
  return server_->RootUrl();
}

void RegisterAdsTypes() { TypeRegistry::Register<HouseAdView>("HouseAdView"); }

}  // namespace zel
