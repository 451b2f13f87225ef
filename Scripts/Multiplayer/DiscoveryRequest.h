#pragma once
// What a browsing player broadcasts after the handshake: nothing.
#include <optional>

#include "platform/net/WireReader.h"
#include "platform/net/WireWriter.h"

namespace Zelvarra {

struct DiscoveryRequest {
  void Write(zel::WireWriter&) const {}
  /// A request, when the body is empty (anything more is not ours).
  static std::optional<DiscoveryRequest> Read(zel::WireReader& r) {
    if (!r.Finish()) return std::nullopt;
    return DiscoveryRequest{};
  }
};

}  // namespace Zelvarra
