// The lobby in the binary, driven by pressed keys, against a host on a LAN of network namespaces
// that the test creates (root and iproute2 needed; skipped otherwise): the player opens the lobby,
// the host's row appears, choosing it stores the host's address and rides the host's map; with a
// host process, both ride together.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "Scripts/GameData/GameData.h"
#include "Scripts/Multiplayer/ServerBroadcast.h"
#include "Scripts/SaveGame/SettingKeys.h"
#include "platform/core/Engine.h"
#include "platform/device/Settings.h"
#include "tests/app/BinaryRun.h"
#include "tests/app/Proc.h"
#include "tests/support/NetNamespaces.h"

namespace zeltest {
namespace {

class LobbyRunTest : public BinaryRunTest {
 protected:
  NetNamespaces lan;
  void SetUp() override {
    BinaryRunTest::SetUp();
    if (auto why = lan.Create(2); !why.empty()) GTEST_SKIP() << why;
    bin = exe;
    exe = "ip netns exec " + lan.Name(1) + " " + exe;
  }
  std::string bin;
};

TEST_F(LobbyRunTest, KeysOpenTheLobbyAndJoinTheListedHostOnItsMap) {
  // Adverts answered on an earlier run: no consent form over the menu.
  ASSERT_EQ(RunBinary("", "settings set adconsent 1"), 0) << err;
  Zelvarra::GameData gameData;
  gameData.currentMap = 1;
  zel::Engine engine;
  engine.GetSystem<zel::Settings>().store().SetString(Zelvarra::SettingKeys::kPlayerName, "Ana");
  auto* host = engine.CreateNode("LocalServer")->AddComponent<Zelvarra::ServerBroadcast>();
  host->gameData = &gameData;
  lan.Inside(0, [&] { ASSERT_TRUE(host->StartAdvertising()); });

  // In real time (offscreen window): the menu from about 2 s; Right reaches "Ride together",
  // Enter opens it on "Create room"; the host answers the first request; Left reaches its row.
  std::atomic<bool> done = false;
  int rc = -1;
  std::thread run([&] {
    rc = RunBinary("SDL_VIDEODRIVER=offscreen",
                   "--duration 9 --press 3.5:Right --press 3.8:Enter --press 5.5:Left --press 5.8:Enter");
    done = true;
  });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done && std::chrono::steady_clock::now() < until) {
    engine.Frame(1.0f / 60);
    std::this_thread::yield();
  }
  run.join();
  ASSERT_EQ(rc, 0) << out << err;
  EXPECT_FALSE(LinesWith("scene LOADING").empty()) << out;
  EXPECT_FALSE(LinesWith("scene MAP1").empty()) << "the host's map, not the menu's" << out;
  ASSERT_EQ(RunBinary("", "settings get serverip"), 0) << err;
  EXPECT_EQ(out, "10.231.1.1\n");
}

TEST_F(LobbyRunTest, AHostProcessIsFoundInTheLobbyByKeysJoinedAndBothSeeTwoBikes) {
  ASSERT_EQ(RunBinary("", "settings set adconsent 1"), 0) << err;
  ASSERT_EQ(RunBinary("", "settings set playername Cid"), 0) << err;
  const auto hostHome = dir / "host";
  std::filesystem::create_directories(hostHome);
  Proc host(bin, hostHome,
            {"--host", "--headless", "--map", "1", "--name", "Bia", "--duration", "60", "--data-dir", hostHome.string()},
            lan.Name(0));
  ASSERT_TRUE(host.started());
  ASSERT_TRUE(host.WaitFor(std::regex("hosting on port 7777"), 30)) << "the host listens on the game's port";

  // The keys of the test above: the lobby opens, the host's row appears and is chosen.
  Proc client(bin, dir,
              {"--duration", "20", "--press", "3.5:Right", "--press", "3.8:Enter", "--press", "5.5:Left", "--press",
               "5.8:Enter"},
              lan.Name(1), {"SDL_VIDEODRIVER=offscreen", "MESA_SHADER_CACHE_DISABLE=true"});
  ASSERT_TRUE(client.started());
  EXPECT_TRUE(client.WaitFor(std::regex("^riders 2 on "), 40)) << "the client sees its bike and the host's";
  EXPECT_TRUE(std::any_of(client.lines.begin(), client.lines.end(),
                          [](const std::string& l) { return l.rfind("scene MAP1 ", 0) == 0; }))
      << "the host's map, not the menu's";
  auto joined = host.WaitFor(std::regex("player joined: (\\w+)"), 20);
  ASSERT_TRUE(joined) << "the host sees the client";
  EXPECT_EQ((*joined)[1], "Cid");
  EXPECT_EQ(client.Wait(40), std::optional<int>(0));
}

}  // namespace
}  // namespace zeltest
