/*
 * Runs HTTP requests on one libcurl multi handle, driven by Poll on the caller's thread. Send
 * builds a Transfer with its own easy handle and queues it; a request refused there is queued too,
 * already marked finished. Poll advances libcurl, turns ended transfers into results through
 * Finish, applies the time limit on the caller's clock, then moves finished and cancelled
 * transfers out of the list and calls the callbacks last. No result is reported unless Poll keeps
 * being called.
 */
#include "platform/http/CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace zel {

// One request from Send until its report. The list holds it by unique_ptr, so its address stays
// the same when the vector grows; libcurl keeps that address as private and write data.
struct CurlHttpClient::Transfer {
  HttpRequestId id = 0;
  CURL* easy = nullptr;
  Callback done;
  HttpRequest request;
  HttpResult result;
  /// Set on the first Poll after Send; < 0 until then.
  double deadline = -1;
  /// Ended (or refused before it started): reported at the next Poll.
  bool finished = false;
  bool overCap = false;
  bool cancelled = false;
};

namespace {

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Sorts a libcurl failure: codes where the link failed or broke off become ConnectionError, and
// the rest, such as CURLE_TOO_MANY_REDIRECTS, become ProtocolError. Poll handles CURLE_OK and the
// body cap before it gets here.
HttpOutcome ClassOf(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_SSL_CONNECT_ERROR:
      return HttpOutcome::ConnectionError;
    default:
      return HttpOutcome::ProtocolError;
  }
}

}  // namespace

std::string UrlScheme(const std::string& url) {
  auto colon = url.find("://");
  if (colon == std::string::npos || colon == 0) return "";
  std::string s = url.substr(0, colon);
  for (char& c : s) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return "";
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return s;
}

CurlHttpClient::CurlHttpClient() {
  GlobalInit();
  multi_ = curl_multi_init();
}

CurlHttpClient::~CurlHttpClient() {
  // Easy handles leave the multi handle before it is freed. Callbacks of unfinished requests are
  // not called.
  for (auto& t : transfers_)
    if (t->easy) {
      curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
      curl_easy_cleanup(t->easy);
    }
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpRequestId CurlHttpClient::Send(const HttpRequest& request, Callback done) {
  auto t = std::make_unique<Transfer>();
  t->id = nextId_++;
  // Unsigned wrap-around would reach 0, the id that is never used, so it is skipped.
  if (nextId_ == 0) nextId_ = 1;
  t->done = std::move(done);
  t->request = request;
  t->request.maxRedirects = std::clamp(request.maxRedirects, 0, 5);
  const std::string scheme = UrlScheme(request.url);
  if (scheme != "http" && scheme != "https") {
    t->finished = true;
    t->result.outcome = HttpOutcome::ProtocolError;
    t->result.error = "only http and https links are allowed";
  } else if (!multi_ || !(t->easy = curl_easy_init())) {
    t->finished = true;
    t->result.outcome = HttpOutcome::ConnectionError;
    t->result.error = "the HTTP client could not start";
  } else {
    CURL* e = t->easy;
    Transfer* raw = t.get();
    // libcurl copies string options, so the request and the local scheme may go away after Send.
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, raw);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A few requests a minute: a kept-alive connection would only hold a server thread waiting.
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect may not move to another scheme, not even from https down to http.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, scheme.c_str());
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, t->request.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(t->request.maxRedirects));
    // libcurl reads a total limit of 0 as none, so the lower bound keeps at least 1 ms: 20 s gives
    // 20000, 0 s gives 1.
    const long ms = static_cast<long>(std::clamp(request.timeoutSeconds, 0.001f, 3600.0f) * 1000.0f);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, ms);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, ms);
    if (request.maxBodyBytes >= 0) curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
    if (request.method == HttpMethod::Head) curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, raw);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t n, void* user) -> size_t {
      auto* tr = static_cast<Transfer*>(user);
      const size_t bytes = size * n;
      // The length header may be missing or lie: the cap holds on what actually arrives.
      if (tr->request.maxBodyBytes >= 0 &&
          static_cast<int64_t>(tr->result.body.size() + bytes) > tr->request.maxBodyBytes) {
        // Returning fewer bytes than were given makes libcurl end the transfer with a write error;
        // the flag tells Poll the real cause. With a cap of 10 and 8 bytes held, a chunk of 4 is
        // refused and a chunk of 2 just fits.
        tr->overCap = true;
        return 0;
      }
      tr->result.body.insert(tr->result.body.end(), data, data + bytes);
      return bytes;
    });
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
      curl_easy_cleanup(e);
      t->easy = nullptr;
      t->finished = true;
      t->result.outcome = HttpOutcome::ConnectionError;
      t->result.error = "the HTTP client could not start the request";
    }
  }
  HttpRequestId id = t->id;
  transfers_.push_back(std::move(t));
  return id;
}

void CurlHttpClient::Cancel(HttpRequestId id) {
  // Only marks the transfer: the next Poll frees its handle and drops it without the callback.
  for (auto& t : transfers_)
    if (t->id == id) t->cancelled = true;
}

size_t CurlHttpClient::Pending() const {
  size_t n = 0;
  for (auto& t : transfers_) n += t->cancelled ? 0 : 1;
  return n;
}

void CurlHttpClient::Finish(Transfer& t, HttpResult r) {
  if (t.easy) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
  }
  t.result = std::move(r);
  t.finished = true;  // reported below, once
}

void CurlHttpClient::Poll(double now) {
  now_ = now;
  CURLM* m = static_cast<CURLM*>(multi_);
  if (m) {
    int running = 0;
    curl_multi_perform(m, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Transfer* t = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
      if (!t) continue;
      HttpResult r;
      // Finish overwrites the whole result, so the body is moved out first.
      r.body = std::move(t->result.body);
      curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &r.status);
      // Copy the code now: removing the easy handle in Finish invalidates msg.
      const CURLcode code = msg->data.result;
      if (code == CURLE_OK) {
        // CURLE_OK means only that the exchange completed; a 404 still becomes a ProtocolError.
        r.outcome = r.status >= 200 && r.status < 300 ? HttpOutcome::Success : HttpOutcome::ProtocolError;
        if (!r.ok()) r.error = "HTTP status " + std::to_string(r.status);
      } else if (t->overCap || code == CURLE_FILESIZE_EXCEEDED) {
        r.outcome = HttpOutcome::ProtocolError;
        r.error = "body over " + std::to_string(t->request.maxBodyBytes) + " bytes";
      } else {
        r.outcome = ClassOf(code);
        r.error = curl_easy_strerror(code);
      }
      if (!r.ok()) r.body.clear();
      Finish(*t, std::move(r));
    }
  }
  // The engine's clock may run ahead of the wall clock (headless runs): its time limit counts too.
  for (auto& t : transfers_) {
    if (t->finished || t->cancelled) continue;
    // The clock starts at the first Poll: with a limit of 20 s and now at 5, the deadline is 25,
    // and a Poll at 25 or later ends the request.
    if (t->deadline < 0) {
      t->deadline = now + t->request.timeoutSeconds;
    } else if (now >= t->deadline) {
      HttpResult r;
      r.outcome = HttpOutcome::ConnectionError;
      r.error = "timed out";
      Finish(*t, std::move(r));
    }
  }
  // Report after the bookkeeping: a callback may send a new request.
  std::vector<std::unique_ptr<Transfer>> finished;
  for (auto& t : transfers_)
    if (t->finished || t->cancelled) finished.push_back(std::move(t));
  std::erase(transfers_, nullptr);
  for (auto& t : finished) {
    // Only a cancelled transfer can still own a handle here, since Finish clears it.
    if (t->easy) {
      curl_multi_remove_handle(m, t->easy);
      curl_easy_cleanup(t->easy);
      t->easy = nullptr;
    }
    if (!t->cancelled && t->done) t->done(t->result);
  }
}

}  // namespace zel
