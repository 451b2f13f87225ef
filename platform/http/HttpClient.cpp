/*
 * Fetches web links in the background through a libcurl multi handle that BeginFrame polls. Get
 * returns a shared HttpRequest at once; the Transfer behind it holds only a weak reference, so the
 * caller owns the request and watches isDone. Poll advances libcurl, lets Finish fill in status,
 * body or error, then frees the handle and erases the transfer. Letting go of the last reference
 * cancels the download at the next Poll.
 */
#include "platform/http/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "platform/core/Log.h"

namespace zel {

struct HttpClient::Transfer {
  CURL* easy = nullptr;
  std::weak_ptr<HttpRequest> request;
  HttpOptions options;
  std::string body;
  bool tooLarge = false;
};

namespace {

// Returning 0 for a non-empty chunk makes libcurl end the transfer with a write error; tooLarge
// lets Finish name the real cause.
size_t OnData(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<HttpClient::Transfer*>(user);
  const size_t bytes = size * n;
  // The length header may be absent or false: the limit holds here.
  if (t->body.size() + bytes > t->options.maxBytes) {
    t->tooLarge = true;
    return 0;
  }
  t->body.append(data, bytes);
  return bytes;
}

bool WebLink(const std::string& url) {
  std::string lower = url.substr(0, 8);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const bool clean = std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
  return clean && url.size() <= 2048 && (lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0);
}

}  // namespace

HttpClient::HttpClient(Engine&) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  multi_ = curl_multi_init();
}

HttpClient::~HttpClient() {
  for (auto& t : transfers_) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
    curl_easy_cleanup(t->easy);
  }
  transfers_.clear();
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::shared_ptr<HttpRequest> HttpClient::Get(const std::string& url, const HttpOptions& options) {
  auto req = std::make_shared<HttpRequest>();
  req->url = url;
  // A refused link comes back already done, so a caller that waits on isDone needs no special
  // case.
  if (!WebLink(url) || !multi_) {
    req->isDone = true;
    req->error = "only http and https links can be requested";
    return req;
  }
  auto t = std::make_unique<Transfer>();
  t->request = req;
  t->options = options;
  CURL* e = curl_easy_init();
  t->easy = e;
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, options.maxRedirects);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, options.timeoutMs);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnData);
  // The Transfer is on the heap, so this address stays good when the list grows.
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  curl_multi_add_handle(static_cast<CURLM*>(multi_), e);
  transfers_.push_back(std::move(t));
  return req;
}

void HttpClient::BeginFrame(Engine&) { Poll(); }

// Must run while the easy handle still lives, because the status is read from it. The size limit
// is tested first, since libcurl would report it as a write error. The body is handed over only
// when there is no error.
void HttpClient::Finish(Transfer& t, int code) {
  auto req = t.request.lock();
  if (!req) return;
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  req->status = status;
  if (t.tooLarge) req->error = "answer larger than " + std::to_string(t.options.maxBytes) + " bytes";
  else if (code != CURLE_OK) req->error = curl_easy_strerror(static_cast<CURLcode>(code));
  else if (status >= 400) req->error = "HTTP " + std::to_string(status);
  if (req->error.empty()) req->body = std::move(t.body);
  req->isDone = true;
}

void HttpClient::Poll() {
  if (!multi_ || transfers_.empty()) return;
  auto* m = static_cast<CURLM*>(multi_);
  int running = 0;
  curl_multi_perform(m, &running);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
    if (!t) continue;
    Finish(*t, msg->data.result);
    // msg is no longer valid once the handle is removed, so its result is used before this.
    curl_multi_remove_handle(m, t->easy);
    curl_easy_cleanup(t->easy);
    t->easy = nullptr;
  }
  // Ended transfers go, and so do those whose requester let go of the handle.
  std::erase_if(transfers_, [m](const std::unique_ptr<Transfer>& t) {
    if (t->easy && t->request.expired()) {
      curl_multi_remove_handle(m, t->easy);
      curl_easy_cleanup(t->easy);
      t->easy = nullptr;
    }
    return t->easy == nullptr;
  });
}

}  // namespace zel
