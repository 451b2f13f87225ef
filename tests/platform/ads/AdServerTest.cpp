// The house-ad server answers the probe and the adverts of its folder, and nothing else: no
// path out of the folder, no other methods, no large requests.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/ads/house/AdServer.h"
#include "platform/ads/house/HouseAdNetwork.h"
#include "platform/http/CurlHttpClient.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// Runs a real AdServer on a throwaway folder and fetches from it over HTTP, then checks the
// manifest parser and the picture decoder directly on small inputs. The fixture writes one advert
// into the served folder and one file outside it, starts the server, and sends requests through
// Get, which turns the client's callback into a plain return value. The later tests need no
// fixture: they give AdServer, ParseHouseAdManifest and DecodeHouseAdPicture input that has to be
// refused, next to a few cases that must pass.
class AdServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folders.
    // Tests within one process reuse the path, so TearDown has to empty it.
    dir = fs::path(ZEL_BINARY_DIR) / "test-home" / ("adserver-" + std::to_string(::getpid()));
    fs::create_directories(dir / "site" / "rewarded");
    fs::create_directories(dir / "site" / "images");
    std::ofstream(dir / "site" / "rewarded" / "unit-1.json") << R"({"title":"T","text":"X","image":"pic"})";
    // Lies next to site, one level above the folder handed to the server.
    std::ofstream(dir / "secret.json") << "secret";
    AdServerSettings s;
    s.folder = (dir / "site").string();
    server = std::make_unique<AdServer>(s);
    ASSERT_TRUE(server->Start());
  }
  void TearDown() override {
    server->Stop();
    fs::remove_all(dir);
  }
  // Polls until the callback fills out, for 10 seconds at most. On a timeout the caller gets a
  // default HttpResult, so a silent server cannot hang the run.
  HttpResult Get(const std::string& path, HttpMethod method = HttpMethod::Get) {
    HttpRequest req;
    req.url = server->RootUrl() + path;
    req.method = method;
    // With redirects off, the status compared is the server's own first answer.
    req.maxRedirects = 0;
    std::optional<HttpResult> out;
    client.Send(req, [&](const HttpResult& r) { out = r; });
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!out && std::chrono::steady_clock::now() < limit) {
      client.Poll(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return out.value_or(HttpResult{});
  }
  fs::path dir;
  std::unique_ptr<AdServer> server;
  CurlHttpClient client;
};

TEST_F(AdServerTest, ServesOnlyTheProbeAndTheFoldersAdverts) {
  struct Case {
    const char* path;
    HttpMethod method;
    long status;
  } cases[] = {
      {"", HttpMethod::Head, 200},                         // the probe
      {"rewarded/unit-1.json", HttpMethod::Get, 200},      // an advert's manifest
      {"rewarded/unit-2.json", HttpMethod::Get, 404},      // no advert for the unit
      {"rewarded/..%2Fsecret.json", HttpMethod::Get, 404},  // out of the folder
      {"rewarded/../../secret.json", HttpMethod::Get, 404},
      {"images/pic.png", HttpMethod::Get, 404},            // a picture that is not there
      {"secret.json", HttpMethod::Get, 404},               // nothing beside the two folders
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Get(c.path, c.method).status, c.status);
  }
  // rfind with position 0 matches only at the start, so this is a prefix test for the loopback
  // address.
  EXPECT_EQ(server->RootUrl().rfind("http://127.0.0.1:", 0), 0u);
}

// The first server must stay alive while the second tries its port. 70000 is above 65535, the
// highest TCP port.
TEST(AdServerBind, RefusesAPortOutOfRangeAndABusyOne) {
  AdServer first({});
  auto port = first.Start();
  ASSERT_TRUE(port);
  AdServerSettings s;
  s.port = port.value();
  AdServer second(s);
  EXPECT_FALSE(second.Start());
  s.port = 70000;
  AdServer third(s);
  EXPECT_FALSE(third.Start());
}

TEST(HouseAdManifest, OnlySaneManifestsAreRead) {
  struct Case {
    const char* json;
    bool ok;
  } cases[] = {
      {R"({"title":"T","text":"X","image":"pic-1"})", true},
      {R"({"title":"T","text":"X","image":"../pic"})", false},  // not a plain name
      {R"({"title":"T","text":"X","image":"pic.png"})", false},
      {R"({"title":"","text":"X","image":"pic"})", false},
      {R"({"title":"T","image":"pic"})", false},
      {R"({"title":1,"text":"X","image":"pic"})", false},
      {R"([1,2])", false},
      {"{", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(static_cast<bool>(ParseHouseAdManifest(c.json, false)), c.ok);
  }
  // The flag prefers the _pt fields one by one: title_pt replaces the title, while the text,
  // having no _pt twin, falls back to the plain field.
  auto pt = ParseHouseAdManifest(R"({"title":"T","text":"X","title_pt":"Tp","image":"p"})", true);
  ASSERT_TRUE(pt);
  EXPECT_EQ(pt.value().title, "Tp");
  EXPECT_EQ(pt.value().text, "X");
}

// At four bytes a pixel the claimed picture would need 40 GB, so the limit has to be applied to
// the header alone.
TEST(HouseAdPicture, ChecksTheSizeBeforeDecoding) {
  // A PNG header claiming 100000 x 100000 pixels: refused without decoding.
  std::vector<uint8_t> huge = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                               0, 1, 0x86, 0xa0, 0, 1, 0x86, 0xa0, 8, 6, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(DecodeHouseAdPicture(huge, 2048));
  EXPECT_FALSE(DecodeHouseAdPicture({1, 2, 3}, 2048));
  std::vector<uint8_t> jpeg = {0xff, 0xd8, 0xff, 0xe0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(DecodeHouseAdPicture(jpeg, 2048));
}

}  // namespace
}  // namespace zel
