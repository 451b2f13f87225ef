// `zelvarra lan-scan` run inside a network namespace that the test creates, against a host in
// another one (root and iproute2 needed; skipped otherwise). Even the runs that must fail on
// their command line run in the namespace, so a fault there cannot reach a real interface.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Scripts/GameData/GameData.h"
#include "Scripts/Multiplayer/ServerBroadcast.h"
#include "Scripts/SaveGame/SettingKeys.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"
#include "platform/net/UdpSocket.h"
#include "tests/app/BinaryRun.h"
#include "tests/support/NetNamespaces.h"

namespace zeltest {
namespace {

class LanScanTest : public BinaryRunTest {
 protected:
  NetNamespaces lan;
  void SetUp() override {
    BinaryRunTest::SetUp();
    if (auto why = lan.Create(3); !why.empty()) GTEST_SKIP() << why;
    exe = "ip netns exec " + lan.Name(1) + " " + exe;
  }
};

TEST_F(LanScanTest, BadNumbersAndAddressesAreRefused) {
  struct Case {
    const char* args;
    int rc;
  };
  for (const Case& c : std::vector<Case>{{"--seconds 0", 2},
                                          {"--seconds -1", 2},
                                          {"--seconds nan", 2},
                                          {"--seconds inf", 2},
                                          {"--seconds 1e9", 2},
                                          {"--port 0", 2},
                                          {"--port 70000", 2},
                                          {"--broadcast 10.231.1", 2},
                                          {"--broadcast host.example", 2},
                                          {"--bogus", 2}}) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(RunBinary("", std::string("lan-scan ") + c.args), c.rc) << err;
    EXPECT_EQ(out, "");
    EXPECT_NE(err, "");
  }
  ASSERT_EQ(RunBinary("", "lan-scan --help"), 0) << err;
  EXPECT_NE(out.find("--seconds"), std::string::npos);
  EXPECT_NE(out.find("Exit codes"), std::string::npos);
}

// Host 0 runs the game's host side; host 2 is a stranger who answers with a name meant to
// mislead a terminal. Only the real host is printed.
TEST_F(LanScanTest, PrintsEachAnsweringHostWithItsNameMapAndVersion) {
  Zelvarra::GameData gameData;
  gameData.currentMap = 1;
  zel::Engine engine;
  engine.GetSystem<zel::Settings>().store().SetString(Zelvarra::SettingKeys::kPlayerName, "Ana Júlia");
  auto* host = engine.CreateNode("LocalServer")->AddComponent<Zelvarra::ServerBroadcast>();
  host->gameData = &gameData;
  lan.Inside(0, [&] { ASSERT_TRUE(host->StartAdvertising()); });
  zel::UdpSocket stranger;
  lan.Inside(2, [&] { ASSERT_TRUE(stranger.Open(47777, true, true)); });

  std::atomic<bool> done = false;
  int rc = -1;
  std::thread run([&] {
    rc = RunBinary("", "lan-scan --seconds 1.5");
    done = true;
  });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int strangerAnswers = 0;
  while (!done && std::chrono::steady_clock::now() < until) {
    engine.Frame(1.0f / 60);
    std::vector<uint8_t> got;
    zel::Endpoint from;
    bool truncated = false;
    while (stranger.Receive(got, from, truncated)) {
      zel::WireWriter w;
      w.WriteInt64(host->handshake);
      w.WriteString(std::string("\x1b]0;pwned\x07Admin"));
      w.WriteVarInt(0);
      w.WriteString(std::string("0.1.0"));
      stranger.SendTo(from, w.bytes());
      ++strangerAnswers;
    }
    std::this_thread::yield();
  }
  run.join();
  ASSERT_EQ(rc, 0) << err;
  EXPECT_GE(strangerAnswers, 1);
  const std::string version = engine.GetSystem<zel::Device>().Version();
  EXPECT_EQ(out, "10.231.1.1\tAna Júlia\t1\t" + version + "\n");
  EXPECT_EQ(err.find('\x1b'), std::string::npos);
}

TEST_F(LanScanTest, SaysSoWhenNoHostAnswers) {
  ASSERT_EQ(RunBinary("", "lan-scan --seconds 0.3"), 0) << err;
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find("no host answered in 0.3 s"), std::string::npos) << err;
}

}  // namespace
}  // namespace zeltest
