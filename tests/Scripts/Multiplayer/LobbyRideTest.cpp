// What the lobby's choice makes of the next ride: the menu, the loading routine and the ride's
// network start in one headless engine, run inside a network namespace the test creates (root
// and iproute2 needed; skipped otherwise), with a browsing machine or host processes in others.
// Joins go to 127.0.0.1 of the ride's own namespace or to those hosts; names are looked up in the
// hosts file or by a lookup the test puts in place.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "Scripts/GameData/GameData.h"
#include "Scripts/Multiplayer/ClientListen.h"
#include "Scripts/Multiplayer/LobbyUI.h"
#include "Scripts/Multiplayer/New/LocalServer.h"
#include "Scripts/Multiplayer/New/NetPlayer.h"
#include "Scripts/Multiplayer/ServerBroadcast.h"
#include "Scripts/SaveGame/SettingKeys.h"
#include "Scripts/UI/ScreenNotice.h"
#include "Scripts/ZelADs/ZelADs.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"
#include "platform/net/NetworkManager.h"
#include "platform/ui/UiButton.h"
#include "tests/support/GameScenesFixture.h"
#include "tests/app/Proc.h"
#include "tests/support/NetNamespaces.h"

namespace {

using Zelvarra::LocalServer;
using Zelvarra::LobbyUI;

class LobbyRideTest : public zeltest::GameScenesTest {
 protected:
  zeltest::NetNamespaces lan;
  void SetUp() override {
    GameScenesTest::SetUp();
    if (auto why = lan.Create(3); !why.empty()) GTEST_SKIP() << why;
    engine.GetSystem<zel::Device>().overrideLanguage = "en";
    engine.GetSystem<zel::Device>().overrideInternet = true;
  }
  zel::SettingsStore& store() { return engine.GetSystem<zel::Settings>().store(); }
  // Frames of the game, every socket it opens staying in host `self`'s namespace.
  void Run(int frames) {
    lan.Inside(self, [&] { Frames(frames); });
  }
  int self = 0;
  // Frames until `done` (at most `seconds` of game time).
  bool RunUntil(const std::function<bool()>& done, float seconds = 20) {
    for (float t = 0; t < seconds; t += 1.0f / 60) {
      if (done()) return true;
      Run(1);
    }
    return done();
  }
  LobbyUI* OpenMenu() {
    lan.Inside(self, [&] { ASSERT_TRUE(engine.scenes().LoadSceneNow("MENU")); });
    Run(2);
    zel::Node* panel = engine.scenes().GetScene("MENU")->Find("Menu/LobbyPanel");
    return panel ? panel->GetComponent<LobbyUI>() : nullptr;
  }
  void Click(const std::string& path) {
    zel::Node* n = engine.scenes().GetScene("MENU")->Find(path);
    ASSERT_NE(n, nullptr) << path;
    lan.Inside(self, [&] { n->GetComponent<zel::UiButton>()->Click(); });
  }
  // The ride's network start, once it has decided (a name looked up or given up on).
  LocalServer* Started() {
    LocalServer* s = nullptr;
    EXPECT_TRUE(RunUntil([&] {
      s = LocalServer::OfRide(engine);
      return s && s->started() && !s->resolving();
    })) << "the ride's network game did not start";
    return s;
  }
  bool Advertising(LocalServer* s) { return s->serverBroadcast && s->serverBroadcast->isAdvertising(); }
};

TEST_F(LobbyRideTest, CreateRoomThenTheRideHostsOnTheGamesPortAndAdvertisesItsMapToTheLan) {
  store().SetString(Zelvarra::SettingKeys::kPlayerName, "Ana");
  LobbyUI* lobby = OpenMenu();
  ASSERT_NE(lobby, nullptr);
  lobby->gameData->currentMap = 1;
  Click("Menu/Safe/Lobby/Open");
  Run(1);
  Click("Menu/LobbyPanel/Panel/Create");
  LocalServer* s = Started();
  ASSERT_NE(s, nullptr);
  EXPECT_NE(engine.scenes().GetScene("MAP1"), nullptr);
  ASSERT_TRUE(s->networkManager->isServer());
  EXPECT_EQ(s->networkManager->ListenPort(), 7777);
  EXPECT_TRUE(Advertising(s));

  // Another machine browsing the LAN lists it.
  zel::Engine other;
  auto* browser = other.CreateNode("Lobby")->AddComponent<Zelvarra::ClientListen>();
  lan.Inside(1, [&] { browser->StartListening(); });
  const std::string address = zeltest::NetNamespaces::Address(1, 0);
  ASSERT_TRUE(RunUntil([&] {
    other.Frame(1.0f / 60);
    return browser->discoveredServers.count(address) > 0;
  }, 10)) << "no answer from the ride's host";
  EXPECT_EQ(browser->discoveredServers[address].playerName, "Ana");
  EXPECT_EQ(browser->discoveredServers[address].mapIndex, 1);
  browser->StopListening();
}

TEST_F(LobbyRideTest, WhatServeripHoldsDecidesHostAdvertisedPrivateOrJoinedAndOfflineAlwaysRidesPrivately) {
  enum class Way { Private, Advertised, Client };
  const struct {
    const char* what;
    const char* serverip;  // stored through the lobby's StartAsClient (nullptr: the Ride button)
    bool internet;
    Way way;
    const char* address;  // a client's host
    int port;             // a client's host port, or 0 for a private host's any free one
    const char* logged;
  } cases[] = {
      {"the menu's lone ride", nullptr, true, Way::Private, "", 0, "Iniciando como Host privado"},
      {"create room", "host", true, Way::Advertised, "", 7777, "Iniciando como Host"},
      {"a row's address", "127.0.0.1", true, Way::Client, "127.0.0.1", 7777, "Iniciando como Client de 127.0.0.1"},
      {"an address with its port", "127.0.0.1:7790", true, Way::Client, "127.0.0.1", 7790, "Client de 127.0.0.1"},
      {"a name in the hosts file", "localhost:7791", true, Way::Client, "127.0.0.1", 7791, "localhost é 127.0.0.1"},
      {"not an address", "a b;c", true, Way::Private, "", 0, "não é um endereço"},
      {"offline, a remote host stored", "127.0.0.1:7790", false, Way::Private, "", 0, "Host OFFLINE"},
      {"offline, create room", "host", false, Way::Private, "", 0, "Host OFFLINE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine.GetSystem<zel::Device>().overrideInternet = c.internet;
    LobbyUI* lobby = OpenMenu();
    ASSERT_NE(lobby, nullptr);
    ASSERT_TRUE(RunUntil([&] { return Zelvarra::ZelADs::Instance && Zelvarra::ZelADs::Instance->internetoff == !c.internet; }, 5));
    store().SetString(Zelvarra::SettingKeys::kServerIp, "left from an earlier ride");
    zel::LogCapture log;
    if (c.serverip) {
      lobby->StartAsClient(c.serverip);
      lobby->StartRide();
    } else {
      Click("Menu/Safe/Main/Ride");
    }
    LocalServer* s = Started();
    ASSERT_NE(s, nullptr);
    zel::NetworkManager& m = *s->networkManager;
    EXPECT_EQ(log.Count(c.logged), 1);
    EXPECT_EQ(m.isServer(), c.way != Way::Client);
    EXPECT_EQ(Advertising(s), c.way == Way::Advertised);
    if (c.way == Way::Client) {
      EXPECT_TRUE(m.isClient());
      EXPECT_EQ(m.networkAddress, c.address);
      EXPECT_EQ(m.networkPort, c.port);
    } else if (c.way == Way::Private) {
      // Found by no one and clashing with no other ride on this machine.
      EXPECT_NE(m.ListenPort(), 7777);
      EXPECT_GT(m.ListenPort(), 0);
    } else {
      EXPECT_EQ(m.ListenPort(), c.port);
    }
  }
}

TEST_F(LobbyRideTest, AHostNameWithNoAddressOrNoAnswerInTimeGoesBackToTheMenuSayingSo) {
  std::promise<void> never;
  const std::shared_future<void> gate = never.get_future().share();
  const struct {
    const char* what;
    zel::HostResolver::Lookup lookup;
  } cases[] = {
      {"no such name", [](const std::string&) -> zel::Result<std::string> { return zel::Error{"Name or service not known"}; }},
      {"no answer", [gate](const std::string&) -> zel::Result<std::string> {
         gate.wait();
         return std::string("127.0.0.1");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LobbyUI* lobby = OpenMenu();
    ASSERT_NE(lobby, nullptr);
    lobby->StartAsClient("garagem.lan:7777");
    lobby->StartRide();
    // The ride's start is put in place before the loading routine starts the game.
    ASSERT_TRUE(RunUntil([&] { return LocalServer::OfRide(engine) && Active() == "GAME"; }));
    LocalServer* s = LocalServer::OfRide(engine);
    ASSERT_FALSE(s->started());
    s->resolver.lookup = c.lookup;
    // Real time: the frames here run faster than the world.
    s->resolveTimeout = 0.3f;
    zel::LogCapture log;
    ASSERT_TRUE(RunUntil([&] { return s->started(); }, 2));
    EXPECT_FALSE(s->networkManager->isClient()) << "nothing to connect to yet";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Active() != "MENU" && std::chrono::steady_clock::now() < until) Run(1);
    ASSERT_EQ(Active(), "MENU") << "still waiting for the name";
    EXPECT_EQ(log.Count("Endereço de garagem.lan não encontrado"), 1);
    bool said = false;
    for (size_t i = 0; i < engine.scenes().SceneCount(); ++i)
      for (zel::Node* root : engine.scenes().SceneAt(i)->RootNodes())
        if (auto* n = root->GetComponent<Zelvarra::ScreenNotice>()) said = said || n->text == "host not found";
    EXPECT_TRUE(said);
  }
  never.set_value();
}

TEST_F(LobbyRideTest, SelectRoomJoinsTheIthListedHostProcessAndRidesItsMapWithIt) {
  // Two hosts on their maps in namespaces 0 and 2 (10.231.1.1 and .3); this player in 1.
  const std::string exe = std::string(ZEL_BINARY_DIR) + "/app/zelvarra";
  const auto home = std::filesystem::temp_directory_path() / ("zel_selectroom_" + std::to_string(::getpid()));
  struct Host {
    const char* name;
    const char* map;
    int ns;
  } hosts[] = {{"Ana", "0", 0}, {"Bia", "1", 2}};
  std::vector<std::unique_ptr<zeltest::Proc>> procs;
  for (const Host& h : hosts) {
    const auto d = home / h.name;
    std::filesystem::create_directories(d);
    procs.push_back(std::make_unique<zeltest::Proc>(
        exe, d,
        std::vector<std::string>{"--host", "--headless", "--map", h.map, "--name", h.name, "--duration", "60", "--data-dir",
                                 d.string()},
        lan.Name(h.ns)));
    ASSERT_TRUE(procs.back()->WaitFor(std::regex("hosting on port"), 30)) << h.name << " hosts";
  }
  self = 1;
  store().SetString(Zelvarra::SettingKeys::kPlayerName, "Cid");
  LobbyUI* lobby = OpenMenu();
  ASSERT_NE(lobby, nullptr);
  lobby->gameData->currentMap = 0;
  Click("Menu/Safe/Lobby/Open");
  // Real time from here: the hosts answer and play in the world's time.
  auto runFor = [&](double seconds, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < until) Run(1);
    return done();
  };
  ASSERT_TRUE(runFor(10, [&] { return lobby->clientlist->discoveredServers.size() == 2; })) << "both hosts listed";
  EXPECT_EQ(lobby->roomsUI[1].hostname->text, "Bia");
  EXPECT_EQ(lobby->roomsUI[1].mapindex, 1);
  lan.Inside(self, [&] { lobby->SelectRoom(1); });

  auto bikes = [&] {
    LocalServer* s = LocalServer::OfRide(engine);
    if (!s || !s->networkManager) return 0;
    int n = 0;
    for (uint32_t id : s->networkManager->ObjectIds())
      if (zel::Node* node = s->networkManager->FindObject(id))
        if (auto* p = node->GetComponent<Zelvarra::NetPlayer>(); p && p->bike) ++n;
    return n;
  };
  ASSERT_TRUE(runFor(30, [&] { return bikes() == 2 && Active() == "MAP1"; })) << "riding Bia's map with her";
  EXPECT_EQ(LocalServer::OfRide(engine)->networkManager->networkAddress, zeltest::NetNamespaces::Address(1, 2));
  auto joined = procs[1]->WaitFor(std::regex("player joined: (\\w+)"), 10);
  ASSERT_TRUE(joined);
  EXPECT_EQ((*joined)[1], "Cid");
  procs.clear();
  std::filesystem::remove_all(home);
}

}  // namespace
