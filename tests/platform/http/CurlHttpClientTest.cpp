// The HTTP client against a small server of the test's own on 127.0.0.1: how each kind of
// answer is classed, the caps that make it safe for links from outside, and the time limit on
// the caller's clock.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <thread>

#include "platform/http/CurlHttpClient.h"

namespace zel {
namespace {

// The server answers on its own threads while the client moves only when the test calls Poll. The
// two sides share just `release`, guarded by `m` and signalled through `cv`.
class CurlClient : public ::testing::Test {
 protected:
  void SetUp() override {
    server.Get("/doc", [](const httplib::Request&, httplib::Response& r) { r.set_content("hello", "text/plain"); });
    server.Get("/big", [](const httplib::Request&, httplib::Response& r) { r.set_content(std::string(5000, 'x'), "text/plain"); });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& r) { r.status = 404; });
    server.Get("/to-ftp", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("ftp://127.0.0.1/x"); });
    // Each hop points to the next number, /loop/0 to /loop/1 and so on, so the chain has no end
    // and only the client's own redirect limit can stop it.
    server.Get(R"(/loop/(\d+))", [](const httplib::Request& q, httplib::Response& r) {
      r.set_redirect("/loop/" + std::to_string(std::stoi(q.matches[1].str()) + 1));
    });
    server.Get("/hang", [this](const httplib::Request&, httplib::Response& r) {
      std::unique_lock lock(m);
      // Holds the answer back until TearDown sets `release`; the 20 s bound keeps a forgotten
      // release from blocking the server for good.
      cv.wait_for(lock, std::chrono::seconds(20), [this] { return release; });
      r.set_content("late", "text/plain");
    });
    // The system picks a free port, and binding before the thread starts means Url can already use
    // it.
    port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    thread = std::thread([this] { server.listen_after_bind(); });
    // A stop before the thread listens would be lost and the join would never return.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server.is_running() && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void TearDown() override {
    {
      // Setting the flag under the lock keeps a /hang handler from missing the wake-up between
      // testing `release` and going to sleep.
      std::lock_guard lock(m);
      release = true;
    }
    cv.notify_all();
    // The handlers are released before this, since the join below waits for the listening thread,
    // which in turn waits for its running handlers.
    server.stop();
    thread.join();
  }
  std::string Url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(port) + path; }
  /// Polls until the result is in (bounded by wall time), the clock standing still.
  HttpResult Run(HttpRequest req, double clock = 0) {
    std::optional<HttpResult> out;
    client.Send(req, [&](const HttpResult& r) { out = r; });
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!out && std::chrono::steady_clock::now() < limit) {
      // The same clock value on each call means the request's own timeout cannot run out here;
      // only the wall limit above ends the wait.
      client.Poll(clock);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(out.has_value()) << req.url;
    // After a failed expectation the caller still gets a default result, so the remaining cases of
    // a table run on.
    return out.value_or(HttpResult{});
  }

  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  CurlHttpClient client;
};

TEST_F(CurlClient, AnswersAreClassed) {
  struct Case {
    const char* what;
    std::string url;
    HttpMethod method;
    int64_t cap;
    HttpOutcome outcome;
    // Status of the last answer received, or 0 if there was none: a redirect that is not followed
    // leaves its 302, and a body over the cap keeps its 200.
    long status;
  } cases[] = {
      {"a document", Url("/doc"), HttpMethod::Get, 1024, HttpOutcome::Success, 200},
      {"a HEAD", Url("/doc"), HttpMethod::Head, 1024, HttpOutcome::Success, 200},
      {"not found", Url("/missing"), HttpMethod::Get, 1024, HttpOutcome::ProtocolError, 404},
      {"a body over the cap", Url("/big"), HttpMethod::Get, 1000, HttpOutcome::ProtocolError, 200},
      {"a redirect to another scheme", Url("/to-ftp"), HttpMethod::Get, 1024, HttpOutcome::ProtocolError, 302},
      {"more than five redirects", Url("/loop/0"), HttpMethod::Get, 1024, HttpOutcome::ProtocolError, 302},
      {"a file link", "file:///etc/passwd", HttpMethod::Get, 1024, HttpOutcome::ProtocolError, 0},
      {"no scheme", "127.0.0.1/doc", HttpMethod::Get, 1024, HttpOutcome::ProtocolError, 0},
      {"nothing listening", "http://127.0.0.1:9/", HttpMethod::Head, 1024, HttpOutcome::ConnectionError, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HttpRequest req;
    req.url = c.url;
    req.method = c.method;
    req.maxBodyBytes = c.cap;
    HttpResult r = Run(req);
    EXPECT_EQ(r.outcome, c.outcome) << r.error;
    EXPECT_EQ(r.status, c.status);
    // A HEAD succeeds without a body, so only a GET has text to compare.
    if (r.ok() && c.method == HttpMethod::Get) EXPECT_EQ(std::string(r.body.begin(), r.body.end()), "hello");
    // A failure hands over no partial data: /big sends 5000 bytes against a cap of 1000, and none
    // of them may show up here.
    if (!r.ok()) EXPECT_TRUE(r.body.empty());
  }
}

TEST_F(CurlClient, TheCallersClockEndsASlowRequest) {
  HttpRequest req;
  req.url = Url("/hang");
  req.timeoutSeconds = 10;
  std::optional<HttpResult> out;
  client.Send(req, [&](const HttpResult& r) { out = r; });
  client.Poll(100.0);  // the limit starts counting here
  client.Poll(109.5);
  EXPECT_FALSE(out.has_value());
  // 109.5 is 9.5 s after the first Poll and still within the limit; 110.0 is exactly 10 s, and
  // reaching the limit already counts as expired.
  client.Poll(110.0);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->outcome, HttpOutcome::ConnectionError);
  EXPECT_EQ(client.Pending(), 0u);
}

TEST_F(CurlClient, ACancelledRequestNeverCallsBack) {
  HttpRequest req;
  req.url = Url("/doc");
  bool called = false;
  auto id = client.Send(req, [&](const HttpResult&) { called = true; });
  // Cancelled before the first Poll; the polls that follow give a stray callback its chance to
  // show.
  client.Cancel(id);
  for (int i = 0; i < 50; ++i) client.Poll(0);
  EXPECT_FALSE(called);
  EXPECT_EQ(client.Pending(), 0u);
}

}  // namespace
}  // namespace zel
