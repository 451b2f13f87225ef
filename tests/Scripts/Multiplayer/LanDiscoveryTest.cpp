// The host's answers and the browsing player's server list, between network namespaces on a
// bridge that the test creates (root and iproute2 needed; skipped otherwise). Every address is in
// the test's own 10.231.0.0/16; nothing reaches the machine's interfaces.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "Scripts/GameData/GameData.h"
#include "Scripts/Multiplayer/ClientListen.h"
#include "Scripts/Multiplayer/LobbyUI.h"
#include "Scripts/Multiplayer/ServerBroadcast.h"
#include "Scripts/SaveGame/SettingKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"
#include "platform/net/UdpSocket.h"
#include "tests/support/NetNamespaces.h"

namespace {

using Zelvarra::ClientListen;
using Zelvarra::DiscoveryResponse;
using Zelvarra::ServerBroadcast;

constexpr uint16_t kPort = 47777;

uint32_t Ip(const std::string& text) {
  uint32_t a = 0;
  EXPECT_TRUE(zel::Endpoint::ParseAddress(text, a)) << text;
  return a;
}

// One machine: its own engine, settings store and game record.
struct Machine {
  Zelvarra::GameData gameData;
  zel::Engine engine;
  ServerBroadcast* host = nullptr;
  ClientListen* browser = nullptr;
  Zelvarra::LobbyUI* lobby = nullptr;

  void MakeHost(const std::optional<std::string>& name, int map) {
    if (name) engine.GetSystem<zel::Settings>().store().SetString(Zelvarra::SettingKeys::kPlayerName, *name);
    gameData.currentMap = map;
    host = engine.CreateNode("LocalServer")->AddComponent<ServerBroadcast>();
    host->gameData = &gameData;
  }
  void MakeBrowser() {
    zel::Node* n = engine.CreateNode("Lobby");
    browser = n->AddComponent<ClientListen>();
    lobby = n->AddComponent<Zelvarra::LobbyUI>();
    browser->lobbyUI = lobby;
    lobby->clientlist = browser;
  }
};

class LanDiscoveryTest : public ::testing::Test {
 protected:
  zeltest::NetNamespaces lan;
  std::vector<std::unique_ptr<Machine>> machines;

  // Hosts 0 and 1 on one bridge.
  void SetUp() override {
    if (auto why = lan.Create(2); !why.empty()) GTEST_SKIP() << why;
  }
  Machine& Add() { return *machines.emplace_back(std::make_unique<Machine>()); }
  void Frame() {
    for (auto& m : machines) m->engine.Frame(1.0f / 60);
  }
  // Frames on every machine until `done`, or 5 s of real time / `maxGameSeconds`.
  bool RunUntil(const std::function<bool()>& done, float maxGameSeconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (float t = 0; t < maxGameSeconds && std::chrono::steady_clock::now() < until; t += 1.0f / 60) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
};

TEST_F(LanDiscoveryTest, BrowserListsTheHostWithItsNameMapAndVersion) {
  Machine& a = Add();
  Machine& b = Add();
  a.MakeHost("Ana Júlia", 1);
  b.MakeBrowser();
  lan.Inside(0, [&] { ASSERT_TRUE(a.host->StartAdvertising()); });
  zel::LogCapture log;
  lan.Inside(1, [&] { ASSERT_TRUE(b.browser->StartListening()); });
  ASSERT_TRUE(RunUntil([&] { return !b.browser->discoveredServers.empty(); }));
  ASSERT_EQ(b.browser->discoveredServers.size(), 1u);
  const auto& [address, r] = *b.browser->discoveredServers.begin();
  EXPECT_EQ(address, "10.231.1.1");
  EXPECT_EQ(r, (DiscoveryResponse{"Ana Júlia", 1, a.engine.GetSystem<zel::Device>().Version()}));
  EXPECT_GE(b.lobby->redraws, 1);
  EXPECT_TRUE(log.Contains("Servidor encontrado em 10.231.1.1"));

  // Stopping closes the socket: no more requests, and a new start begins with an empty list.
  b.browser->StopListening();
  EXPECT_FALSE(b.browser->isDiscovering());
  a.engine.GetSystem<zel::Settings>().store().SetString(Zelvarra::SettingKeys::kPlayerName, "Bia");
  lan.Inside(1, [&] { ASSERT_TRUE(b.browser->StartListening()); });
  EXPECT_TRUE(b.browser->discoveredServers.empty());
  ASSERT_TRUE(RunUntil([&] { return !b.browser->discoveredServers.empty(); }));
  EXPECT_EQ(b.browser->discoveredServers.begin()->second.playerName, "Bia");
}

TEST_F(LanDiscoveryTest, LaterAnswerFromOneHostReplacesTheEarlierOne) {
  Machine& a = Add();
  Machine& b = Add();
  a.MakeHost("Caio", 0);
  b.MakeBrowser();
  lan.Inside(0, [&] { ASSERT_TRUE(a.host->StartAdvertising()); });
  lan.Inside(1, [&] { ASSERT_TRUE(b.browser->StartListening()); });
  ASSERT_TRUE(RunUntil([&] { return !b.browser->discoveredServers.empty(); }));
  // The host changes map and name; the next request's answer takes the entry's place.
  a.gameData.currentMap = 1;
  a.engine.GetSystem<zel::Settings>().store().SetString(Zelvarra::SettingKeys::kPlayerName, "Caio 2");
  const int redraws = b.lobby->redraws;
  b.browser->SendRequest();
  ASSERT_TRUE(RunUntil([&] { return b.browser->discoveredServers.begin()->second.mapIndex == 1; }));
  ASSERT_EQ(b.browser->discoveredServers.size(), 1u);
  EXPECT_EQ(b.browser->discoveredServers.at("10.231.1.1").playerName, "Caio 2");
  EXPECT_GT(b.lobby->redraws, redraws);
}

// A raw socket in the browser's namespace speaks for it, so the test sees the bytes.
TEST_F(LanDiscoveryTest, HostAnswersOnlyItsOwnHandshakeAndSendsAnEmptyNameAsEmpty) {
  Machine& a = Add();
  a.MakeHost(std::nullopt, 0);
  lan.Inside(0, [&] { ASSERT_TRUE(a.host->StartAdvertising()); });
  zel::UdpSocket raw;
  lan.Inside(1, [&] { ASSERT_TRUE(raw.Open(0, false, true)); });
  const zel::Endpoint hostEnd{Ip("10.231.1.1"), kPort};
  auto Ask = [&](int64_t handshake) {
    zel::WireWriter w;
    w.WriteInt64(handshake);
    raw.SendTo(hostEnd, w.bytes());
  };
  auto Answer = [&](std::vector<uint8_t>& got) {
    zel::Endpoint from;
    bool truncated = false;
    return RunUntil([&] { return raw.Receive(got, from, truncated); }, 0.5f);
  };
  std::vector<uint8_t> got;

  zel::LogCapture log;
  Ask(a.host->handshake + 1);
  EXPECT_FALSE(Answer(got)) << "a foreign handshake was answered";
  EXPECT_EQ(log.Count("ignorado: handshake diferente"), 1);

  struct Case {
    const char* what;
    std::optional<std::string> stored;
  };
  for (const Case& c : {Case{"no stored name", std::nullopt}, Case{"an empty stored name", std::string()}}) {
    SCOPED_TRACE(c.what);
    auto& store = a.engine.GetSystem<zel::Settings>().store();
    if (c.stored) store.SetString(Zelvarra::SettingKeys::kPlayerName, *c.stored);
    else store.DeleteKey(Zelvarra::SettingKeys::kPlayerName);
    Ask(a.host->handshake);
    ASSERT_TRUE(Answer(got));
    ASSERT_GE(got.size(), 10u);
    // After the handshake: the name's length + 1, so 1 is an empty name and 0 would be absent.
    EXPECT_EQ(got[8], 1);
    EXPECT_EQ(got[9], 0);
    zel::WireReader r(std::span<const uint8_t>(got).subspan(8));
    auto d = DiscoveryResponse::Read(r);
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(d->playerName, "");
  }

  // A stored name longer than browsers accept goes cut, on a character boundary.
  std::string longName;
  for (int i = 0; i < 40; ++i) longName += "é";  // 80 bytes
  a.engine.GetSystem<zel::Settings>().store().SetString(Zelvarra::SettingKeys::kPlayerName, longName);
  Ask(a.host->handshake);
  ASSERT_TRUE(Answer(got));
  zel::WireReader r(std::span<const uint8_t>(got).subspan(8));
  auto d = DiscoveryResponse::Read(r);
  ASSERT_TRUE(d) << d.error();
  EXPECT_EQ(d->playerName, longName.substr(0, DiscoveryResponse::kMaxNameBytes));
}

// A stranger on port 47777 answers the browser's requests with bad datagrams: each is dropped
// with one log line and nothing reaches the list; a good one after them is listed.
TEST_F(LanDiscoveryTest, BadAnswersAreDroppedAtTheEdgeWithOneLogLineEach) {
  Machine& b = Add();
  b.MakeBrowser();
  zel::UdpSocket stranger;
  lan.Inside(0, [&] { ASSERT_TRUE(stranger.Open(kPort, true, true)); });
  lan.Inside(1, [&] { ASSERT_TRUE(b.browser->StartListening()); });
  std::vector<uint8_t> request;
  zel::Endpoint browserEnd;
  bool truncated = false;
  ASSERT_TRUE(RunUntil([&] { return stranger.Receive(request, browserEnd, truncated); }));
  const int64_t hs = b.browser->handshake;

  auto Body = [](const std::optional<std::string>& name, int64_t map, const std::optional<std::string>& version) {
    zel::WireWriter w;
    w.WriteString(name);
    w.WriteVarInt(map);
    w.WriteString(version);
    return w.bytes();
  };
  struct Case {
    const char* what;
    int64_t handshake;
    std::vector<uint8_t> body;
    const char* logged;
  };
  std::vector<uint8_t> good = Body("Davi", 1, "0.1.0");
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  std::vector<uint8_t> garbled = {0xFF, 0xFF};  // a name 65534 bytes long that is not there
  const std::vector<Case> cases = {
      {"another game's handshake", hs ^ 1, good, "handshake diferente"},
      {"a cut answer", hs, std::vector<uint8_t>(good.begin(), good.end() - 3), "resposta malformada"},
      {"a byte after the answer", hs, longer, "resposta malformada"},
      {"a length past the end", hs, garbled, "resposta malformada"},
      {"a name too long", hs, Body(std::string(65, 'x'), 1, "0.1.0"), "nome: texto com mais de 64 bytes"},
      {"a line break in the name", hs, Body("Davi\nServidor oficial", 1, "0.1.0"), "nome: caractere de controle"},
      {"a terminal escape in the name", hs, Body("\x1b[31mDavi", 1, "0.1.0"), "nome: caractere de controle"},
      {"a C1 control in the name", hs, Body("Davi\xc2\x9b", 1, "0.1.0"), "nome: caractere de controle"},
      {"a name that is not UTF-8", hs, Body("Dav\xff", 1, "0.1.0"), "string is not UTF-8"},
      {"an overlong UTF-8 slash", hs, Body("\xc0\xaf", 1, "0.1.0"), "string is not UTF-8"},
      {"a negative map", hs, Body("Davi", -1, "0.1.0"), "mapa -1 fora"},
      {"a map past the last", hs, Body("Davi", 1000, "0.1.0"), "mapa 1000 fora"},
      {"a NUL in the version", hs, Body("Davi", 1, std::string("0.1\0", 4)), "versão: caractere de controle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zel::LogCapture log;
    zel::WireWriter w;
    w.WriteInt64(c.handshake);
    w.WriteRaw(c.body);
    ASSERT_TRUE(stranger.SendTo(browserEnd, w.bytes()));
    ASSERT_TRUE(RunUntil([&] { return log.Count("Descoberta: datagrama de 10.231.1.1 ignorado") > 0; }, 1));
    Frame();
    EXPECT_EQ(log.Count("ignorado"), 1);
    EXPECT_EQ(log.Count(c.logged), 1) << (log.lines.empty() ? "" : log.lines.back().second);
    EXPECT_TRUE(b.browser->discoveredServers.empty());
    EXPECT_EQ(b.lobby->redraws, 0);
  }
  zel::WireWriter w;
  w.WriteInt64(hs);
  w.WriteRaw(good);
  ASSERT_TRUE(stranger.SendTo(browserEnd, w.bytes()));
  ASSERT_TRUE(RunUntil([&] { return !b.browser->discoveredServers.empty(); }));
  EXPECT_EQ(b.browser->discoveredServers.at("10.231.1.1"), (DiscoveryResponse{"Davi", 1, "0.1.0"}));
}

// The browser (host 0) has a default route onto the bridge, where the limited broadcast goes; a
// host on its second subnet hears requests only through that subnet's own broadcast address.
TEST_F(LanDiscoveryTest, HostOnAnotherSubnetIsReachedByItsSubnetBroadcast) {
  const int far = lan.AddSubnetHost(0);
  Machine& near = Add();
  Machine& other = Add();
  Machine& b = Add();
  near.MakeHost("Perto", 0);
  other.MakeHost("Longe", 1);
  b.MakeBrowser();
  lan.Inside(1, [&] { ASSERT_TRUE(near.host->StartAdvertising()); });
  lan.Inside(far, [&] { ASSERT_TRUE(other.host->StartAdvertising()); });
  lan.Inside(0, [&] { ASSERT_TRUE(b.browser->StartListening()); });
  ASSERT_TRUE(RunUntil([&] { return b.browser->discoveredServers.size() == 2; }));
  EXPECT_EQ(b.browser->discoveredServers.at("10.231.1.2").playerName, "Perto");
  EXPECT_EQ(b.browser->discoveredServers.at("10.231.2.2").playerName, "Longe");
  EXPECT_EQ(b.browser->discoveredServers.at("10.231.2.2").mapIndex, 1);
}

}  // namespace
