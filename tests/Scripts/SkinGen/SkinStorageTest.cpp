// The skin storage in the real menu scene, headless, with the data folder in a temporary
// directory: downloads from a server of the test's own on 127.0.0.1 (good images and every
// kind of hostile or broken link), browsing, the gloves, the warning, the missing cache file,
// and the ride's reader of the composed texture.
#include <gtest/gtest.h>
#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stb/stb_image_write.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "Scripts/GameTypes.h"
#include "Scripts/Helpers/Utils.h"
#include "Scripts/SaveGame/SettingKeys.h"
#include "Scripts/SkinGen/CustomSkinFile.h"
#include "Scripts/SkinGen/SkinData.h"
#include "Scripts/SkinGen/SkinRead.h"
#include "Scripts/SkinGen/SkinStorage.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/device/DataFolder.h"
#include "platform/device/Device.h"
#include "platform/device/MemorySettingsStore.h"
#include "platform/device/Settings.h"
#include "platform/http/Http.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/EngineFixture.h"

namespace {

namespace fs = std::filesystem;
using Zelvarra::SkinData;
using Zelvarra::SkinStorage;
namespace Keys = Zelvarra::SettingKeys;

// The picture is RGB8, so the alpha of c is dropped. The PNG comes back in a std::string because
// server bodies and WriteFile take one; it can hold zero bytes, so pass it on with its length and
// not as a C string.
std::string SolidPng(int w, int h, zel::Color c) {
  zel::Texture t(w, h, zel::TextureFormat::RGB8);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) t.SetPixel(x, y, c);
  auto png = t.EncodeToPNG();
  return std::string(png.begin(), png.end());
}

// Every sample is 200, a flat light grey, in a buffer of w * h * 3 bytes: 40 x 20 takes 2400.
std::string Jpeg(int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 3, 200);
  std::string out;
  // stb takes a plain C callback, so the lambda captures nothing and finds the output string
  // through the context pointer. It may be called several times for one picture, hence append and
  // not assign.
  stbi_write_jpg_to_func([](void* ctx, void* d, int n) { static_cast<std::string*>(ctx)->append(static_cast<char*>(d), n); },
                         &out, w, h, 3, px.data(), 90);
  return out;
}

// Serves the fixtures; counts the requests that reached it.
class SkinServer {
 public:
  // The routes are registered first, then the port is bound and only then does the listening
  // thread start, so the first request finds the whole route table and Url() has its port as soon
  // as the constructor returns.
  SkinServer() {
    Serve("/good.png", SolidPng(64, 32, {0, 0.5f, 1, 1}), "image/png");
    Serve("/good.jpg", Jpeg(40, 20), "image/jpeg");
    Serve("/big.png", SolidPng(2049, 2049, {1, 1, 1, 1}), "image/png");
    // One pixel wider than /big.png but only 10 high: the width alone must be enough to refuse it.
    Serve("/wide.png", SolidPng(2050, 10, {1, 1, 1, 1}), "image/png");
    Serve("/page.html", "<html>no image here</html>", "text/html");
    server.Get("/error", [this](const httplib::Request&, httplib::Response& r) {
      ++hits;
      r.status = 500;
    });
    // A body past the cap, once with its length given and once streamed without one.
    server.Get("/huge", [this](const httplib::Request&, httplib::Response& r) {
      ++hits;
      r.set_content(std::string(SkinStorage::kMaxDownloadBytes + 1024, 'x'), "image/png");
    });
    server.Get("/huge-chunked", [this](const httplib::Request&, httplib::Response& r) {
      ++hits;
      // httplib calls the provider again and again until it returns false, and nothing here marks
      // the body as finished, so the stream ends only when a write to the client fails. The 1 MiB
      // block is static so that it is built once.
      r.set_chunked_content_provider("image/png", [](size_t, httplib::DataSink& sink) {
        static const std::string block(1 << 20, 'x');
        return sink.write(block.data(), block.size());  // until the client hangs up
      });
    });
    // Holds the reply until the destructor sets release, or for 30 s, which is longer than the
    // download's 20 s limit. Waiting on the flag itself means that a stray wake-up does not send
    // the reply early and a release set beforehand is not missed.
    server.Get("/slow", [this](const httplib::Request&, httplib::Response& r) {
      ++hits;
      std::unique_lock lock(m);
      cv.wait_for(lock, std::chrono::seconds(30), [this] { return release; });
      r.set_content(SolidPng(4, 4, {1, 0, 0, 1}), "image/png");
    });
    // /loop/0 leads to /loop/1, that to /loop/2 and so on. No address comes up twice, so a client
    // that looked only for repeated addresses would never stop; it has to count the hops.
    server.Get(R"(/loop/(\d+))", [this](const httplib::Request& q, httplib::Response& r) {
      ++hits;
      r.set_redirect("/loop/" + std::to_string(std::stoi(q.matches[1].str()) + 1));
    });
    server.Get("/to-file", [this](const httplib::Request&, httplib::Response& r) {
      ++hits;
      r.set_redirect("file:///etc/passwd");
    });
    // The system picks a free port, so test runs side by side do not collide.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    // Wait until the listener is up, since a stop() before that would find nothing to stop. The 5
    // s deadline keeps a failed start from hanging the test here.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server.is_running() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  }
  // The order matters. A /slow handler may still be waiting on a worker thread, so it is released
  // first; otherwise the join could last until its 30 s are over. The join must come before the
  // members go, because destroying a running std::thread ends the program.
  ~SkinServer() {
    {
      // Setting the flag under the lock closes the gap between a handler's check of release and
      // its going to sleep, where the notification would be lost.
      std::lock_guard lock(m);
      release = true;
    }
    cv.notify_all();
    server.stop();
    thread.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

  httplib::Server server;
  // Atomic because the handlers count on httplib's threads while the test reads it on its own.
  std::atomic<int> hits{0};
  int port = 0;

 private:
  // The handler owns its copy of the body for as long as the server lives, but keeps type as a
  // bare pointer, so pass a string literal.
  void Serve(const std::string& path, std::string body, const char* type) {
    server.Get(path, [this, body = std::move(body), type](const httplib::Request&, httplib::Response& r) {
      ++hits;
      r.set_content(body, type);
    });
  }
  std::thread thread;
  std::mutex m;
  std::condition_variable cv;
  // Guarded by m; goes from false to true once, in the destructor.
  bool release = false;
};

// A port nothing listens on: a free one bound, then closed.
int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Zeroed, so sin_port is 0 and bind() picks a free port, which getsockname() then reads back. If
  // a step fails, the function returns 0.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  if (fd >= 0) ::close(fd);
  return port;
}

class SkinStorageTest : public zeltest::EngineTest {
 protected:
  void SetUp() override {
    // Needs at least one root registered by the time SetUp runs, since erasing from an empty
    // container is undefined.
    engine.assets().roots.erase(engine.assets().roots.begin());
    Zelvarra::RegisterGameTypes();
    Zelvarra::RegisterGameLoaders(engine);
    // The process id keeps parallel runs apart and the test name keeps the tests of one run apart.
    // A folder left by an earlier run under the same name is cleared, so each test starts with an
    // empty cache.
    dataDir = fs::temp_directory_path() / ("zel-skins-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    // The store stays in memory: the data folder is removed before the engine goes.
    engine.GetSystem<zel::Settings>().Use(std::make_unique<zel::MemorySettingsStore>());
    auto& d = engine.GetSystem<zel::Device>();
    d.overrideDataPath = dataDir.string();
    d.overrideScreen = zel::Vec2(1920, 1080);
    d.dryRunUrls = true;
    engine.GetSystem<zel::UiSystem>().SetScreen({1920, 1080});
    // Must follow Use() above, which swaps in a new store; a value set earlier would be left in
    // the old one.
    store().SetInt("adconsent", 1);
  }
  void TearDown() override { fs::remove_all(dataDir); }
  // Looked up on each call rather than kept, so it follows a store replaced through Use().
  zel::SettingsStore& store() { return engine.GetSystem<zel::Settings>().store(); }
  // Returns null when the scene does not load or holds no SkinStorage, so callers assert on it.
  // Tests that need stored lists, indices or cache files write them before this call, because the
  // storage takes them up as the menu opens. The one frame lets the scene's components start.
  SkinStorage* OpenMenu() {
    if (!engine.scenes().LoadSceneNow("MENU")) return nullptr;
    engine.Frame(1.0f / 60.0f);
    for (zel::Node* r : engine.scenes().GetScene("MENU")->RootNodes())
      if (auto* s = r->GetComponentInChildren<SkinStorage>(true)) return s;
    return nullptr;
  }
  /// Frames of 0.1 ms until every download has ended (at most 10 s of wall time): the engine's clock
  /// then stays far behind the 20 s time limit, which only the slow-server case passes on purpose.
  bool Settle(SkinStorage& s) {
    // Wall time, because the server answers in real time on other threads. At 0.1 ms a frame, the
    // engine's 20 s limit would take 200,000 frames to reach.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (s.downloading() > 0 && std::chrono::steady_clock::now() < limit) engine.Frame(0.0001f);
    // False means the 10 s ran out with a download still going.
    return s.downloading() == 0;
  }
  void Type(zel::UiInputField* f, const std::string& text) { f->SetTextWithoutNotify(text); }
  // The iterator throws if the folder is absent, so a count of 0 also shows that the folder
  // exists.
  size_t CachedFiles(const char* folder) {
    size_t n = 0;
    for (auto& e : fs::directory_iterator(dataDir / folder)) n += e.is_regular_file() ? 1 : 0;
    return n;
  }
  // Writes the hashes just as given, without checking them against the links, which lets a test
  // store an entry that does not match.
  void StoreList(const char* key, const std::vector<SkinData>& list) { store().SetString(key, Zelvarra::Utils::ToJson(list)); }
  // The temporary stream is closed at the end of its statement, so the file is complete when this
  // returns.
  void WriteFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  fs::path dataDir;
};

TEST(SkinDataTest, HashIsXxh3Of128BitsInLowerCaseHex) {
  // The published XXH3-128 of the empty input, high half first.
  EXPECT_EQ(SkinData::HashOf(""), "99aa06d3014798d86001c324468d497f");
  const std::string h = SkinData::HashOf("https://example.invalid/a.png");
  // 128 bits at 4 bits a digit make 32 digits, so leading zeros have to be kept.
  EXPECT_EQ(h.size(), 32u);
  EXPECT_EQ(h.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(h, SkinData::HashOf("https://example.invalid/a.png "));  // the link exactly as typed
}

TEST_F(SkinStorageTest, TheMenuButtonsOpenAndCloseTheEditor) {
  SkinStorage* s = OpenMenu();
  ASSERT_NE(s, nullptr);
  zel::Scene* menu = engine.scenes().GetScene("MENU");
  // Goes through the scene's own buttons, so their wiring is tested along with the editor. A
  // failed ASSERT leaves only the lambda: the test is marked as failed but runs on.
  auto click = [&](const std::string& path) {
    zel::Node* n = menu->Find(path);
    ASSERT_NE(n, nullptr) << path;
    ASSERT_NE(n->GetComponent<zel::UiButton>(), nullptr) << path;
    n->GetComponent<zel::UiButton>()->Click();
    engine.Frame(1.0f / 60.0f);
  };
  zel::Node* panel = menu->Find("Menu/Skins/Panel");
  zel::Node* main = menu->Find("Menu/Safe");
  ASSERT_TRUE(panel && main);
  EXPECT_FALSE(panel->ActiveSelf());
  click("Menu/Safe/Main/Skins");
  EXPECT_TRUE(s->editing());
  EXPECT_TRUE(panel->ActiveSelf());
  EXPECT_FALSE(main->ActiveSelf());
  EXPECT_TRUE(s->playerCam->ActiveSelf());
  EXPECT_TRUE(s->skingenCam->ActiveSelf());
  EXPECT_EQ(s->playerZelMat->mainTexture, s->skinRT.get()) << "the rider shows the composition live";
  click("Menu/Skins/Panel/Gloves");
  EXPECT_EQ(store().GetInt(Keys::kGloves, 0), 1);
  click("Menu/Skins/Panel/Done");
  EXPECT_FALSE(s->editing());
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_TRUE(main->ActiveSelf());
  EXPECT_FALSE(s->playerCam->ActiveSelf());
  // Headless nothing was drawn: no texture is saved over the player's last one.
  EXPECT_FALSE(fs::exists(dataDir / "customSkin"));
  // With no composed texture saved, closing the editor must put the default skin back in place of
  // the live composition.
  EXPECT_EQ(s->playerZelMat->mainTexture, s->defaultSkin);
}

// The editor's rider has no bike under it: it stands on the stand's floor with its legs near
// straight and its hands at its sides, not in the seated riding pose in the air.
TEST_F(SkinStorageTest, TheEditorsRiderStandsOnTheFloor) {
  SkinStorage* s = OpenMenu();
  ASSERT_NE(s, nullptr);
  s->EnterEditMode();
  for (int i = 0; i < 10; ++i) engine.Frame(1.0f / 60.0f);
  zel::Node* stand = engine.scenes().GetScene("MENU")->Find("SkinStage/Stand");
  ASSERT_NE(stand, nullptr);
  zel::Node* rider = stand->Find("PlayerZel");
  ASSERT_NE(rider, nullptr);
  // Positions are taken relative to the stand, which puts the floor at y = 0 wherever the stage is
  // placed. The check is an EXPECT because ASSERT cannot be used in a lambda that returns a value;
  // a bone not found gives the origin.
  auto at = [&](const char* bone) {
    zel::Node* n = rider->FindDeep(bone);
    EXPECT_NE(n, nullptr) << bone;
    return n ? n->Position() - stand->Position() : zel::Vec3(0);
  };
  const float floor = 0.0f;
  for (const char* side : {"Left", "Right"}) {
    SCOPED_TRACE(side);
    const std::string name(side);
    const zel::Vec3 hip = at((name + "UpperLeg").c_str()), knee = at((name + "LowerLeg").c_str()),
                    foot = at((name + "Foot").c_str()), shoulder = at((name + "UpperArm").c_str()),
                    hand = at((name + "Hand").c_str());
    EXPECT_NEAR(foot.y, floor, 0.1f) << "the foot is not on the floor";
    // Hip, knee and foot nearly in a vertical line: the thigh is not forward as on a seat.
    EXPECT_GT(glm::normalize(hip - knee).y, 0.95f) << "thigh";
    // The y of a unit vector is the cosine of its tilt from the vertical, so 0.95 allows about 18
    // degrees, for the shin as for the thigh.
    EXPECT_GT(glm::normalize(knee - foot).y, 0.95f) << "shin";
    // The hand hangs below the shoulder, beside the hips rather than ahead on a bar.
    EXPECT_LT(hand.y, shoulder.y - 0.4f);
    EXPECT_LT(std::abs(hand.z - shoulder.z), 0.2f);
  }
  s->ExitEditMode();
}

TEST_F(SkinStorageTest, GoodImagesAreCachedAsPngAndShown) {
  SkinServer server;
  SkinStorage* s = OpenMenu();
  ASSERT_NE(s, nullptr);
  struct Case {
    const char* path;
    bool helmet;
    int w, h;
  } cases[] = {
      {"/good.png", false, 64, 32},
      {"/good.jpg", true, 40, 20},      // re-encoded as PNG in the cache
      {"/big.png", false, 2049, 2049},  // the largest accepted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    zel::LogCapture log;
    const std::string link = server.Url(c.path);
    Type(c.helmet ? s->helmetInput.get() : s->shirtInput.get(), link);
    c.helmet ? s->AddHelmet() : s->AddShirt();
    ASSERT_TRUE(Settle(*s));
    const auto& list = c.helmet ? s->helmets : s->shirts;
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back().link, link);
    // The new entry goes to the end of its list and is selected at once, so the index is size - 1:
    // 0 for the first shirt, 1 for the second.
    EXPECT_EQ((c.helmet ? s->currentHelmet : s->currentShirt), static_cast<int>(list.size()) - 1);
    auto bytes = zel::ReadWholeFile((dataDir / (c.helmet ? "Helmets" : "Shirts") / list.back().hash).string());
    ASSERT_TRUE(bytes);
    // The start of the PNG signature, checked for the JPEG case too: this is what proves the
    // re-encoding, since a decoder would accept either format.
    EXPECT_EQ(bytes.value().substr(0, 4), "\x89PNG");
    auto img = zel::Texture::Decode(std::vector<uint8_t>(bytes.value().begin(), bytes.value().end()));
    ASSERT_TRUE(img);
    EXPECT_EQ(img.value()->width(), c.w);
    EXPECT_EQ(img.value()->height(), c.h);
    zel::Material* mat = c.helmet ? s->helmetMat : s->shirtMat;
    ASSERT_NE(mat, nullptr);
    EXPECT_EQ(mat->mainTexture, (c.helmet ? s->helmetTexture : s->shirtTexture).get());
    EXPECT_TRUE((c.helmet ? s->helmetUV : s->shirtUV)->ActiveSelf());
  }
  // The lists and indices are stored at once, before the editor closes.
  auto stored = Zelvarra::Utils::FromJson<SkinData>(store().GetString(Keys::kShirtsData, ""));
  // Two of the three cases are shirts, so the last shirt index is 1, and the only helmet has index
  // 0.
  EXPECT_EQ(stored.size(), 2u);
  EXPECT_EQ(store().GetInt(Keys::kCurrentShirt, -1), 1);
  EXPECT_EQ(store().GetInt(Keys::kCurrentHelmet, -1), 0);
}

TEST_F(SkinStorageTest, HostileLinksCostALogLineAndCacheNothing) {
  SkinServer server;
  SkinStorage* s = OpenMenu();
  ASSERT_NE(s, nullptr);
  const int closed = ClosedPort();
  struct Case {
    const char* what;
    std::string link;
    // Matched as part of a line at a level other than Info. "onnect" fits both "Connect" and
    // "connect".
    const char* line;  // what the log must say
    bool slow;         // needs the time limit to pass on the engine's clock
  } cases[] = {
      {"too wide", server.Url("/wide.png"), "Considere reduzir a resolucao da skin para 512x512", false},
      {"not an image", server.Url("/page.html"), "Skin Invalida", false},
      {"server error", server.Url("/error"), "HTTP status 500", false},
      {"unreachable port", "http://127.0.0.1:" + std::to_string(closed) + "/x.png", "onnect", false},
      {"body past the cap", server.Url("/huge"), "body over", false},
      {"streamed body past the cap", server.Url("/huge-chunked"), "body over", false},
      {"redirect loop", server.Url("/loop/0"), "redirect", false},
      {"redirect to file://", server.Url("/to-file"), "", false},
      {"file:// typed", "file:///etc/passwd", "only http and https", false},
      {"slow server", server.Url("/slow"), "timed out", true},
  };
  // The cases share one storage and add to one list: the first finds it empty and leaves one entry
  // with index 0, the next leaves two with index 1, and so on. This works only while every link in
  // the table is different, since a repeated link adds no entry.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zel::LogCapture log;
    const size_t before = s->shirts.size();
    Type(s->shirtInput.get(), c.link);
    s->AddShirt();
    // Up to 50 frames of 0.5 s make 25 s on the engine's clock, enough to pass the 20 s limit.
    // Settle() alone would give up after 10 s of wall time with that limit still far off.
    if (c.slow) {
      // The limit runs on the engine's clock: 20 s of frames pass it without waiting 20 s.
      for (int i = 0; i < 50 && s->downloading() > 0; ++i) engine.Frame(0.5f);
    }
    ASSERT_TRUE(Settle(*s));
    // The entry stays, chosen, with no file and no overlay.
    ASSERT_EQ(s->shirts.size(), before + 1);
    EXPECT_EQ(s->currentShirt, static_cast<int>(before));
    // Counts the whole folder, so a file left by an earlier case would fail here as well.
    EXPECT_EQ(CachedFiles("Shirts"), 0u);
    EXPECT_FALSE(s->shirtUV->ActiveSelf());
    EXPECT_EQ(s->shirtMat->mainTexture, nullptr);
    bool logged = false;
    for (auto& [level, line] : log.lines) logged |= level != zel::LogLevel::Info && line.find(c.line) != std::string::npos;
    std::string all;
    for (auto& l : log.lines) all += l.second + "\n";
    EXPECT_TRUE(logged) << "no warning containing '" << c.line << "' in:\n" << all;
  }
  // The game runs on: a good link still works after all of them.
  Type(s->shirtInput.get(), server.Url("/good.png"));
  s->AddShirt();
  ASSERT_TRUE(Settle(*s));
  EXPECT_EQ(CachedFiles("Shirts"), 1u);
  EXPECT_TRUE(s->shirtUV->ActiveSelf());
}

TEST_F(SkinStorageTest, LeavingTheMenuEndsItsDownloads) {
  SkinServer server;
  SkinStorage* s = OpenMenu();
  ASSERT_NE(s, nullptr);
  auto& http = engine.GetSystem<zel::Http>();
  // The advert service's first probe ends first (its own server would otherwise hold the teardown).
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (http.client().Pending() > 0 && std::chrono::steady_clock::now() < limit) engine.Frame(0.0001f);
  // Starting from none pending, the single request counted below can only be the skin download.
  ASSERT_EQ(http.client().Pending(), 0u);
  Type(s->shirtInput.get(), server.Url("/slow"));
  s->AddShirt();
  engine.Frame(0.001f);
  EXPECT_EQ(http.client().Pending(), 1u);
  // The server holds its reply and only milliseconds pass on the engine's clock, so neither an
  // answer nor the time limit can end the request: it has to be the unloading.
  engine.scenes().UnloadScene("MENU");
  engine.Frame(0.001f);
  EXPECT_EQ(http.client().Pending(), 0u);
}

TEST_F(SkinStorageTest, RepeatedAndBlankLinksMakeNoRequest) {
  SkinServer server;
  SkinStorage* s = OpenMenu();
  ASSERT_NE(s, nullptr);
  const std::string link = server.Url("/good.png");
  // The first round downloads and caches the picture; the second finds the link in the list
  // already, so both the list and the server's count stay at 1.
  for (int i = 0; i < 2; ++i) {
    Type(s->shirtInput.get(), link);
    s->AddShirt();
    EXPECT_EQ(s->shirtInput->text, "") << "the field is cleared each time";
    ASSERT_TRUE(Settle(*s));
  }
  EXPECT_EQ(s->shirts.size(), 1u);
  EXPECT_EQ(server.hits.load(), 1);
  for (const char* blank : {"", "   ", "\t"}) {
    zel::LogCapture log;
    Type(s->helmetInput.get(), blank);
    s->AddHelmet();
    EXPECT_EQ(s->helmetInput->text, "");
    EXPECT_TRUE(log.Contains("Link de skin vazio"));
  }
  EXPECT_TRUE(s->helmets.empty());
  EXPECT_EQ(s->downloading(), 0);
  EXPECT_EQ(server.hits.load(), 1);
  // Either outcome is accepted: the key was never written, or it holds an empty list.
  EXPECT_FALSE(store().HasKey(Keys::kHelmetsData) &&
               !Zelvarra::Utils::FromJson<SkinData>(store().GetString(Keys::kHelmetsData, "")).empty());
}

TEST_F(SkinStorageTest, BrowsingStopsAtTheEndsAndAtNone) {
  // "a" and "b" are no addresses, but they need no download: the loop below puts a picture for
  // each into the cache under the hash of its link.
  const std::vector<SkinData> shirts = {{"a", SkinData::HashOf("a")}, {"b", SkinData::HashOf("b")}};
  for (auto& e : shirts) WriteFile(dataDir / "Shirts" / e.hash, SolidPng(8, 8, {1, 0, 0, 1}));
  StoreList(Keys::kShirtsData, shirts);
  store().SetInt(Keys::kCurrentShirt, 0);
  SkinStorage* s = OpenMenu();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->shirts.size(), 2u);
  EXPECT_TRUE(s->shirtUV->ActiveSelf());
  struct Step {
    void (SkinStorage::*op)();
    int current;
    bool shown;
  } steps[] = {
      {&SkinStorage::NextShirt, 1, true},
      {&SkinStorage::NextShirt, 1, true},  // the last: no wrap-around to none or the first
      {&SkinStorage::PreviousShirt, 0, true},
      {&SkinStorage::PreviousShirt, -1, false},  // none: the overlay hides
      {&SkinStorage::PreviousShirt, -1, false},  // a second press does nothing
      {&SkinStorage::NextShirt, 0, true},
  };
  // Each step starts from where the last one ended, so the order of the table matters: from 0 the
  // index goes 1, 1, 0, -1, -1, 0.
  for (const Step& st : steps) {
    (s->*st.op)();
    EXPECT_EQ(s->currentShirt, st.current);
    EXPECT_EQ(s->shirtUV->ActiveSelf(), st.shown);
  }
  // Browsing does not store the index; closing the editor does.
  EXPECT_EQ(store().GetInt(Keys::kCurrentShirt, -1), 0);
}

TEST_F(SkinStorageTest, EmptyListPlaysTheWarningOnceAndItFades) {
  SkinStorage* s = OpenMenu();
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->avisoCG.get(), nullptr);
  EXPECT_EQ(s->avisoCG->alpha, 0.0f);
  s->NextHelmet();
  EXPECT_EQ(s->avisoCG->alpha, 1.0f);
  EXPECT_EQ(s->currentHelmet, -1);
  Simulate(0.9f);
  EXPECT_EQ(s->avisoCG->alpha, 1.0f) << "held for a second";
  // This press comes 0.9 s in. The next check is at 2.0 s: one second held and half of a
  // two-second fade gives 0.5. Had the press restarted the warning, only 1.1 s would have passed
  // and alpha would still be about 0.95.
  s->PreviousShirt();  // showing already: not restarted
  Simulate(1.1f);
  EXPECT_NEAR(s->avisoCG->alpha, 0.5f, 0.06f) << "half faded one second into the fade";
  // 3.2 s in total, past the 3 s that the hold and the fade take together.
  Simulate(1.2f);
  EXPECT_EQ(s->avisoCG->alpha, 0.0f);
}

TEST_F(SkinStorageTest, GlovesToggleTwiceReturnsToTheFirstValue) {
  SkinStorage* s = OpenMenu();
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->glovesUV->ActiveSelf());
  s->ToggleGloves();
  EXPECT_EQ(store().GetInt(Keys::kGloves, 0), 1);
  EXPECT_TRUE(s->glovesUV->ActiveSelf());
  s->ToggleGloves();
  EXPECT_EQ(store().GetInt(Keys::kGloves, 0), 0);
  EXPECT_FALSE(s->glovesUV->ActiveSelf());
}

TEST_F(SkinStorageTest, MissingCacheFileShowsNoOverlayAndLogsOnce) {
  const std::vector<SkinData> helmets = {{"gone", SkinData::HashOf("gone")}, {"here", SkinData::HashOf("here")}};
  WriteFile(dataDir / "Helmets" / helmets[1].hash, SolidPng(8, 8, {0, 1, 0, 1}));
  StoreList(Keys::kHelmetsData, helmets);
  store().SetInt(Keys::kCurrentHelmet, 0);
  // The capture must start before the menu opens, because the selected helmet is first looked for
  // there.
  zel::LogCapture log;
  SkinStorage* s = OpenMenu();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->currentHelmet, 0);
  EXPECT_FALSE(s->helmetUV->ActiveSelf());
  s->NextHelmet();
  EXPECT_TRUE(s->helmetUV->ActiveSelf());
  s->PreviousHelmet();
  EXPECT_FALSE(s->helmetUV->ActiveSelf());
  // The missing helmet is shown twice, on opening and again after PreviousHelmet(), yet its hash
  // may appear in the log only once.
  EXPECT_EQ(log.Count(helmets[0].hash), 1);
}

TEST_F(SkinStorageTest, StoredListsCannotNameFilesOutsideTheCache) {
  // An edited settings file: a hash that walks out of the folder, and a stale index.
  StoreList(Keys::kShirtsData, {{"x", "../../customSkin"}});
  store().SetInt(Keys::kCurrentShirt, 5);
  zel::LogCapture log;
  SkinStorage* s = OpenMenu();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->shirts.size(), 1u);
  // The stored hash is not used: it is worked out again from the link, so the file name is always
  // 32 hex digits and cannot hold a path.
  EXPECT_EQ(s->shirts[0].hash, SkinData::HashOf("x"));
  // Index 5 in a list of one entry falls back to -1, no shirt, and not to the nearest entry.
  EXPECT_EQ(s->currentShirt, -1);
  EXPECT_TRUE(log.Contains("Index fora dos limites do arquivo."));
}

class SkinReadTest : public SkinStorageTest {
 protected:
  /// A reader on the rider material, as the ride scene has it; the material's texture after start.
  const zel::Texture* Start() {
    auto mat = engine.assets().Load<zel::Material>("rider/rider.mat.json");
    auto stock = engine.assets().Load<zel::Texture>("rider/rider_skin.png");
    // EXPECT and then a null return, because ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(mat && stock);
    if (!mat || !stock) return nullptr;
    stockSkin = stock.value();
    // The reader of the previous case goes first, so each call tests a fresh component that reads
    // the settings and the file anew.
    if (reader) engine.DestroyImmediate(reader);
    reader = engine.CreateNode("Ride");
    auto* r = reader->AddComponent<Zelvarra::SkinRead>();
    r->playerZelMat = mat.value();
    r->defaultSkin = stock.value();
    // The component starts in this frame, so its two fields have to be set before it.
    engine.Frame(1.0f / 60.0f);
    return mat.value()->mainTexture;
  }
  // Set by Start() and compared by address, to tell the stock texture from one read from the file.
  const zel::Texture* stockSkin = nullptr;
  zel::Node* reader = nullptr;
};

TEST_F(SkinReadTest, TheRideShowsTheComposedSkinOrTheStockOne) {
  const std::string good = SolidPng(16, 16, {0, 0, 1, 1});
  struct Case {
    const char* what;
    int shirt, helmet, gloves;
    const char* file;  // nullptr: none
    bool custom;
    const char* line;
  } cases[] = {
      {"nothing chosen: the file is not read", -1, -1, 0, "good", false, nullptr},
      {"a shirt chosen", 0, -1, 0, "good", true, nullptr},
      {"only the gloves", -1, -1, 1, "good", true, nullptr},
      {"chosen, file missing", 0, 0, 0, nullptr, false, "customSkin"},
      {"chosen, file damaged", -1, 0, 0, "garbage", false, "customSkin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = dataDir / "customSkin";
    // The folder lasts through the whole table, so the last case's file has to go, or "file
    // missing" would find it.
    fs::remove(path);
    if (c.file) WriteFile(path, std::string(c.file) == "good" ? good : std::string("not a png"));
    store().SetInt(Keys::kCurrentShirt, c.shirt);
    store().SetInt(Keys::kCurrentHelmet, c.helmet);
    store().SetInt(Keys::kGloves, c.gloves);
    zel::LogCapture log;
    const zel::Texture* shown = Start();
    if (c.custom) {
      ASSERT_NE(shown, stockSkin);
      ASSERT_NE(shown, nullptr);
      // The composed file is 16 pixels wide, which shows that the texture really came from it.
      EXPECT_EQ(shown->width(), 16);
    } else {
      EXPECT_EQ(shown, stockSkin);
    }
    // Only the two failing cases name a line, and it must come exactly once.
    if (c.line) EXPECT_EQ(log.Count(c.line), 1);
  }
}

}  // namespace
