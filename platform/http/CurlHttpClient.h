#pragma once
/// The HTTP client on libcurl's multi interface: every transfer moves on in Poll(), which never
/// waits. Safe by default for links from outside: http and https only, at most 5 redirects and
/// never to another scheme, a total time limit, a body cap.
#include <memory>
#include <vector>

#include "platform/http/HttpClient.h"

namespace zel {

class CurlHttpClient : public HttpClient {
 public:
  CurlHttpClient();
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  HttpRequestId Send(const HttpRequest& request, Callback done) override;
  void Cancel(HttpRequestId id) override;
  void Poll(double now) override;
  size_t Pending() const override;

 private:
  struct Transfer;
  void Finish(Transfer& t, HttpResult r);
  void* multi_ = nullptr;
  std::vector<std::unique_ptr<Transfer>> transfers_;
  HttpRequestId nextId_ = 1;
  double now_ = 0;
};

/// The lower-case scheme of a link ("http", "https", ...), "" when it has none.
std::string UrlScheme(const std::string& url);

}  // namespace zel
