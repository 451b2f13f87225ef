/*
 * Creates a libcurl client on first use and polls the current client with the engine's unscaled
 * time.
 */
#include "platform/http/Http.h"

#include "platform/core/Engine.h"
#include "platform/http/CurlHttpClient.h"

namespace zel {

HttpClient& Http::client() {
  if (!client_) client_ = std::make_unique<CurlHttpClient>();
  return *client_;
}

void Http::BeginFrame(Engine&) {
  if (client_) client_->Poll(engine_.time.unscaledTime);
}

}  // namespace zel
