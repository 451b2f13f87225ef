// The multicast room listener. Its tables are driven over 127.0.0.1 with the group switched off
// and a free port; one test joins the game's real group and port inside network namespaces that
// it creates (skipped without root).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/Multiplayer/LobbyUI.h"
#include "Scripts/Multiplayer/LocalDiscovery.h"
#include "Scripts/SaveGame/SettingKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"
#include "tests/support/NetNamespaces.h"

namespace {

using Fields = std::vector<std::string>;
constexpr uint32_t kLoopback = 0x7F000001;

class LocalDiscoveryTest : public ::testing::Test {
 protected:
  zel::Engine engine;
  Zelvarra::LocalDiscovery* disc = nullptr;
  Zelvarra::LobbyUI* lobby = nullptr;
  zel::UdpSocket sender;
  static constexpr float kDt = 0.02f;

  void SetUp() override {
    engine.GetSystem<zel::Device>().overrideInternet = true;
    zel::Node* n = engine.CreateNode("Lobby");
    disc = n->AddComponent<Zelvarra::LocalDiscovery>();
    lobby = n->AddComponent<Zelvarra::LobbyUI>();
    disc->lobbyUI = lobby;
  }
  // Loopback only: no group, any free port.
  void StartOnLoopback() {
    disc->PORT = 0;
    disc->multicastAddress = "";
    disc->StartClient();
    ASSERT_TRUE(disc->listening);
    ASSERT_TRUE(sender.Open(0, false, false));
  }
  void Send(const std::string& text) {
    ASSERT_TRUE(sender.SendTo({kLoopback, disc->client.LocalPort()},
                              std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())));
  }
  void Run(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += kDt) engine.Frame(kDt);
  }
  std::vector<std::string> Keys() const {
    std::vector<std::string> k;
    for (const auto& [key, when] : disc->rooms) k.push_back(key);
    return k;
  }
};

TEST_F(LocalDiscoveryTest, AnnouncementsMakeRoomsByTheirThirdFieldAndLaterOnesOnlyRefresh) {
  StartOnLoopback();
  std::string huge(Zelvarra::LocalDiscovery::kMaxDatagram + 1, 'x');
  huge[1] = huge[3] = '|';
  struct Case {
    std::string datagram;
    std::vector<std::string> rooms;  // keys afterwards
    const char* logged;              // the one log line of a dropped datagram, or null
  };
  // Dropped ones first: a room lives half a second unheard, and each step takes 0.15 s.
  const std::vector<Case> cases = {
      {"a|b", {}, "menos de três campos"},
      {"", {}, "menos de três campos"},
      {"r|s|e\n", {}, "caractere de controle"},
      {"r|s|\x1b[2J", {}, "caractere de controle"},
      {"r|s|\xff\xfe", {}, "não é UTF-8"},
      {huge, {}, "grande demais"},
      {"x|y|c", {"c"}, nullptr},
      {"p|q|c|d", {"c"}, nullptr},  // refreshes c, keeps x|y|c
      {"||", {"", "c"}, nullptr},   // empty fields are kept: the key is ""
  };
  double heardC = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.datagram.substr(0, 16));
    zel::LogCapture log;
    Send(c.datagram);
    Run(0.15f);  // at least one pass
    EXPECT_EQ(Keys(), c.rooms);
    EXPECT_EQ(log.lines.size(), c.logged ? 1u : 0u);
    if (c.logged) EXPECT_EQ(log.Count(c.logged), 1);
    if (disc->rooms.contains("c")) {
      EXPECT_EQ(disc->roomsData.at("c"), (Fields{"x", "y", "c"}));
      if (c.datagram.find("|c") != std::string::npos) {
        EXPECT_GT(disc->rooms.at("c"), heardC) << "not refreshed";
        heardC = disc->rooms.at("c");
      }
    }
  }
  EXPECT_EQ(disc->roomsData.at(""), (Fields{"", "", ""}));
  EXPECT_GT(lobby->redraws, 0);
}

TEST_F(LocalDiscoveryTest, RoomsNotHeardForHalfASecondExpireOnePerPass) {
  StartOnLoopback();
  // One datagram is read per pass, so three rooms take three passes to arrive.
  for (const char* d : {"1|1|a", "1|1|b", "1|1|c"}) Send(d);
  Run(0.35f);
  ASSERT_EQ(Keys(), (std::vector<std::string>{"a", "b", "c"}));
  // c keeps announcing itself and stays; a and b go quiet and leave.
  for (int i = 0; i < 8; ++i) {
    Send("1|1|c");
    Run(0.1f);
    if (i == 1) EXPECT_EQ(disc->rooms.size(), 3u) << "gone before half a second";
  }
  EXPECT_EQ(Keys(), (std::vector<std::string>{"c"}));

  // Silence, then a long stall: all three are stale at once, and they leave one per pass, the
  // last in the map's order first, each pass 0.1 s after the one before.
  Send("1|1|a");
  Run(0.15f);
  Send("1|1|b");
  Run(0.15f);
  ASSERT_EQ(disc->rooms.size(), 3u);
  engine.Frame(2.0f);
  std::vector<std::pair<float, std::vector<std::string>>> seen{{engine.time.time, Keys()}};
  while (!disc->rooms.empty() && seen.size() < 200) {
    engine.Frame(kDt);
    if (Keys() != seen.back().second) seen.push_back({engine.time.time, Keys()});
  }
  ASSERT_EQ(seen.size(), 3u + (seen[0].second.size() == 3 ? 1 : 0)) << "more than one room left in a pass";
  if (seen[0].second.size() == 3) seen.erase(seen.begin());
  EXPECT_EQ(seen[0].second, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(seen[1].second, (std::vector<std::string>{"a"}));
  EXPECT_EQ(seen[2].second, (std::vector<std::string>{}));
  EXPECT_NEAR(seen[1].first - seen[0].first, 0.1f, kDt + 1e-3f);
  EXPECT_NEAR(seen[2].first - seen[1].first, 0.1f, kDt + 1e-3f);
  EXPECT_TRUE(disc->roomsData.empty());
}

TEST_F(LocalDiscoveryTest, StartsOnlyWithNetworkAccessAndOnceStopsAndStartsClean) {
  zel::LogCapture log;
  disc->PORT = 0;
  disc->multicastAddress = "";
  engine.GetSystem<zel::Device>().overrideInternet = false;
  disc->StartClient();
  EXPECT_FALSE(disc->listening);
  EXPECT_FALSE(disc->client.IsOpen());
  EXPECT_EQ(log.Count("Iniciando cliente"), 0);

  engine.GetSystem<zel::Device>().overrideInternet = true;
  disc->StartClient();
  ASSERT_TRUE(disc->listening);
  const uint16_t port = disc->client.LocalPort();
  disc->StartClient();  // already listening: nothing, the same socket
  EXPECT_EQ(log.Count("Iniciando cliente"), 1);
  EXPECT_EQ(disc->client.LocalPort(), port);
  ASSERT_TRUE(sender.Open(0, false, false));
  Send("1|1|a");
  Run(0.1f);
  EXPECT_EQ(disc->rooms.size(), 1u);

  disc->StopClient();
  disc->StopClient();
  EXPECT_EQ(log.Count("Finalizando cliente"), 1);
  EXPECT_FALSE(disc->listening);
  EXPECT_FALSE(disc->client.IsOpen());
  const int redraws = lobby->redraws;
  Run(0.3f);
  EXPECT_EQ(lobby->redraws, redraws) << "the searching routine outlived StopClient";

  disc->StartClient();
  EXPECT_TRUE(disc->listening);
  EXPECT_TRUE(disc->rooms.empty());
  EXPECT_TRUE(disc->roomsData.empty());

  // The lobby switched off and on again: its routine died with it, so the listener stopped too,
  // and a new start polls again.
  disc->node()->SetActive(false);
  EXPECT_FALSE(disc->listening);
  EXPECT_FALSE(disc->client.IsOpen());
  disc->node()->SetActive(true);
  disc->StartClient();
  ASSERT_TRUE(disc->listening);
  Send("1|1|b");
  Run(0.15f);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"b"}));
}

TEST_F(LocalDiscoveryTest, StartAsHostStoresTheLoopbackAddress) {
  disc->StartAsHost();
  EXPECT_EQ(engine.GetSystem<zel::Settings>().store().GetString(Zelvarra::SettingKeys::kServerIp), "127.0.0.1");
}

// The game's own group and port, between two namespaces on the test's bridge.
TEST_F(LocalDiscoveryTest, HearsAnnouncementsOnTheGamesMulticastGroup) {
  zeltest::NetNamespaces lan;
  if (auto why = lan.Create(2); !why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(disc->PORT, 4890);
  ASSERT_EQ(disc->multicastAddress, "239.0.0.222");
  lan.Inside(1, [&] { disc->StartClient(); });
  ASSERT_TRUE(disc->listening);
  lan.Inside(0, [&] { ASSERT_TRUE(sender.Open(0, false, false)); });
  uint32_t group = 0;
  ASSERT_TRUE(zel::Endpoint::ParseAddress("239.0.0.222", group));
  const std::string text = "sala|Zelvarra|r1";
  ASSERT_TRUE(sender.SendTo({group, 4890}, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())));
  for (int i = 0; i < 50 && disc->rooms.empty(); ++i) engine.Frame(kDt);
  ASSERT_EQ(Keys(), (std::vector<std::string>{"r1"}));
  EXPECT_EQ(disc->roomsData.at("r1"), (Fields{"sala", "Zelvarra", "r1"}));
  disc->StopClient();
}

}  // namespace
