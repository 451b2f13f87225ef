// LAN discovery between two network namespaces on a bridge, which the test creates (root and
// iproute2 needed). No datagram leaves them.
#include <gmock/gmock.h>

#include <chrono>

#include "platform/core/Engine.h"
#include "platform/net/NetworkDiscovery.h"
#include "tests/platform/net/NetFixture.h"
#include "tests/support/NetNamespaces.h"

namespace {

// The game's records stand in: a request with no body, an answer of a name and a map index.
class TestDiscovery : public zel::NetworkDiscovery {
 public:
  struct Answer {
    std::string from;
    std::string name;
    int64_t map;
  };
  std::vector<Answer> answers;
  int requestsAnswered = 0;

 protected:
  bool ProcessRequest(zel::WireReader& r, const zel::Endpoint&, zel::WireWriter& answer) override {
    if (!r.Finish()) return false;
    ++requestsAnswered;
    answer.WriteString(std::string("Pista"));
    answer.WriteVarInt(1);
    return true;
  }
  void ProcessResponse(zel::WireReader& r, const zel::Endpoint& from) override {
    auto name = r.ReadString();
    int64_t map = r.ReadVarInt();
    if (!r.Finish()) return;
    answers.push_back({from.AddressText(), name.value_or("(absent)"), map});
  }
};

class DiscoveryTest : public ::testing::Test {
 protected:
  zeltest::NetNamespaces lan;

  void SetUp() override {
    if (auto why = lan.Create(2); !why.empty()) GTEST_SKIP() << why;
  }
  void Inside(int host, const std::function<void()>& fn) { lan.Inside(host, fn); }
  // Frames until `done` or 5 s of real time.
  bool RunUntil(zel::Engine& e, const std::function<bool()>& done, float maxGameSeconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (float t = 0; t < maxGameSeconds && std::chrono::steady_clock::now() < until; t += 1.0f / 60) {
      if (done()) return true;
      e.Frame(1.0f / 60);
    }
    return done();
  }
};

TEST_F(DiscoveryTest, RequestFromOneNamespaceIsAnsweredFromTheOther) {
  zel::Engine engine;
  auto* host = engine.CreateNode("host")->AddComponent<TestDiscovery>();
  auto* browser = engine.CreateNode("browser")->AddComponent<TestDiscovery>();
  Inside(0, [&] { ASSERT_TRUE(host->StartAdvertising()); });
  // B has no default route: 255.255.255.255 fails there, the veth's own broadcast address works.
  Inside(1, [&] { ASSERT_TRUE(browser->StartDiscovery()); });
  ASSERT_TRUE(RunUntil(engine, [&] { return !browser->answers.empty(); }));
  EXPECT_EQ(browser->answers[0].from, "10.231.1.1");
  EXPECT_EQ(browser->answers[0].name, "Pista");
  EXPECT_EQ(browser->answers[0].map, 1);
  // Requests repeat at the interval.
  browser->requestInterval = 0.5f;
  int sent = browser->requestsSent;
  RunUntil(engine, [] { return false; }, 3.2f);
  EXPECT_GE(browser->requestsSent, sent + 1);
  EXPECT_GE(static_cast<int>(browser->answers.size()), 2);
}

TEST_F(DiscoveryTest, WrongHandshakeOrMalformedRequestIsNotAnswered) {
  zel::Engine engine;
  auto* host = engine.CreateNode("host")->AddComponent<TestDiscovery>();
  auto* stranger = engine.CreateNode("stranger")->AddComponent<TestDiscovery>();
  stranger->handshake = host->handshake + 1;
  stranger->requestInterval = 0.2f;
  Inside(0, [&] { ASSERT_TRUE(host->StartAdvertising()); });
  Inside(1, [&] { ASSERT_TRUE(stranger->StartDiscovery()); });
  RunUntil(engine, [] { return false; }, 1.5f);
  EXPECT_GE(stranger->requestsSent, 5);
  EXPECT_EQ(host->requestsAnswered, 0);
  EXPECT_TRUE(stranger->answers.empty());
  // The right handshake with a body a request does not have: no answer either.
  zel::UdpSocket raw;
  Inside(1, [&] { ASSERT_TRUE(raw.Open(0, false, true)); });
  zel::WireWriter w;
  w.WriteInt64(host->handshake);
  w.WriteByte(1);
  raw.SendTo({0x0AE701FF, 47777}, w.bytes());
  // ... while an empty datagram, a cut handshake and then a good request still work.
  raw.SendTo({0x0AE701FF, 47777}, {});
  raw.SendTo({0x0AE701FF, 47777}, std::vector<uint8_t>(w.bytes().begin(), w.bytes().begin() + 5));
  raw.SendTo({0x0AE701FF, 47777}, std::vector<uint8_t>(w.bytes().begin(), w.bytes().begin() + 8));
  std::vector<uint8_t> got;
  zel::Endpoint from;
  bool truncated = false;
  ASSERT_TRUE(RunUntil(engine, [&] { return raw.Receive(got, from, truncated); }));
  EXPECT_EQ(host->requestsAnswered, 1);
  EXPECT_EQ(from.AddressText(), "10.231.1.1");
}

// A player whose networking client has joined a game has nothing left to look for: browsing
// stops at the next request instead of sending it. (The game itself runs on the in-memory wire.)
TEST_F(DiscoveryTest, BrowsingStopsOnceTheClientIsConnected) {
  zeltest::NetRig rig(zeltest::Wire::Memory);
  rig.StartHost();
  zeltest::Device& client = rig.Add();
  client.manager->networkPort = rig.hostPort;
  auto* browser = client.engine->CreateNode("browser")->AddComponent<TestDiscovery>();
  browser->requestInterval = 0.5f;
  Inside(1, [&] { ASSERT_TRUE(browser->StartDiscovery()); });
  rig.Steps(40);
  EXPECT_TRUE(browser->isDiscovering()) << "stopped while not in a game";
  const int sent = browser->requestsSent;
  EXPECT_GE(sent, 2);
  ASSERT_TRUE(client.manager->StartClient());
  ASSERT_TRUE(rig.RunUntil([&] { return client.manager->isConnected(); }));
  ASSERT_TRUE(rig.RunUntil([&] { return !browser->isDiscovering(); }));
  EXPECT_LE(browser->requestsSent, sent + 1);
}

}  // namespace
