#pragma once
/// Requests and results of the engine's HTTP client.
#include <cstdint>
#include <string>
#include <vector>

namespace zel {

enum class HttpMethod { Get, Head };

/// How a request ended, in the three classes the game tells apart.
enum class HttpOutcome {
  /// A 2xx answer.
  Success,
  /// No answer: the host could not be reached, the connection broke or the time ran out.
  ConnectionError,
  /// An answer that is not a usable one: a non-2xx status, too many redirects, a body over the cap, a refused scheme.
  ProtocolError,
};

struct HttpRequest {
  /// An http:// or https:// link; any other scheme is refused.
  std::string url;
  HttpMethod method = HttpMethod::Get;
  /// Whole-request time limit, seconds (unscaled game time and wall time, whichever runs out first).
  float timeoutSeconds = 20.0f;
  /// Largest body accepted, bytes; a longer one ends the request as a protocol error.
  int64_t maxBodyBytes = 16 * 1024 * 1024;
  /// Redirects followed, 0..5, never to another scheme.
  int maxRedirects = 5;
};

struct HttpResult {
  HttpOutcome outcome = HttpOutcome::ConnectionError;
  /// HTTP status of the last answer (0 when none came).
  long status = 0;
  std::vector<uint8_t> body;
  /// What went wrong, for the log ("" on success).
  std::string error;
  bool ok() const { return outcome == HttpOutcome::Success; }
};

/// Identifies a request sent, so that it can be cancelled (0 is never used).
using HttpRequestId = unsigned;

}  // namespace zel
