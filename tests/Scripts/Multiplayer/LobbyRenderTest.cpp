// The lobby drawn by the real renderer (offscreen software GL), in both languages: rows of hosts,
// the version warning and a refused typed address. With ZEL_LOBBY_SHOTS set to a folder, the
// frames are written there as PNGs to be looked at. Browsing sends no requests.
#include <gtest/gtest.h>

#include "Scripts/Multiplayer/ClientListen.h"
#include "Scripts/Multiplayer/LobbyUI.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiInputField.h"
#include "platform/ui/UiRect.h"
#include "tests/support/GameRenderFixture.h"

namespace zeltest {
namespace {

class LobbyScreen : public GameRenderTest<::testing::TestWithParam<const char*>> {
 protected:
  LobbyScreen() : GameRenderTest("ZEL_LOBBY_SHOTS") { engine.GetSystem<zel::Device>().overrideLanguage = GetParam(); }
  void SetUp() override {
    GameRenderTest::SetUp();
    if (IsSkipped()) return;
    engine.GetSystem<zel::Settings>().store().SetInt("adconsent", 1);
    auto loaded = engine.scenes().LoadSceneNow("MENU");
    ASSERT_TRUE(loaded) << loaded.error();
    menu = engine.scenes().GetScene("MENU");
    panel = menu->Find("Menu/LobbyPanel");
    lobby = panel->GetComponent<Zelvarra::LobbyUI>();
    list = panel->GetComponent<Zelvarra::ClientListen>();
    list->activeRequests = false;
    engine.Frame(1.0f / 60.0f);
    menu->Find("Menu/Safe/Lobby/Open")->GetComponent<zel::UiButton>()->Click();
    engine.Frame(1.0f / 60.0f);
  }
  void Answer(const char* address, Zelvarra::DiscoveryResponse r) {
    zel::Endpoint from;
    ASSERT_TRUE(zel::Endpoint::ParseAddress(address, from.address));
    list->ProcessResponse(r, from);
  }
  zel::Rect2D Rect(const std::string& path) {
    return panel->Find(path)->GetComponent<zel::UiRect>()->ScreenRect();
  }
  static zel::Color At(const zel::Texture& img, const zel::Rect2D& r, float fx, float fy) {
    return img.GetPixel(static_cast<int>(r.x + r.w * fx), static_cast<int>(r.y + r.h * fy));
  }
  std::unique_ptr<zel::Texture> Capture(const std::string& name) {
    return GameRenderTest::Capture("lobby-" + name + "-" + GetParam() + ".png");
  }
  zel::Scene* menu = nullptr;
  zel::Node* panel = nullptr;
  Zelvarra::LobbyUI* lobby = nullptr;
  Zelvarra::ClientListen* list = nullptr;
};

TEST_P(LobbyScreen, RowsOfHostsTheWarningAndARefusedAddress) {
  const std::string v = engine.GetSystem<zel::Device>().Version();
  lobby->Close();
  Capture("menu");
  menu->Find("Menu/Safe/Lobby/Open")->GetComponent<zel::UiButton>()->Click();
  engine.Frame(1.0f / 60.0f);
  auto empty = Capture("empty");
  ASSERT_NE(empty, nullptr);
  Answer("192.168.0.12", {"Ana Júlia", 0, v});
  Answer("192.168.0.20", {"Bruno <b>rápido</b> da Silva Sauro", 1, v});
  Answer("192.168.0.31", {"Caio", 1, "0.9.3"});
  auto rows = Capture("rows");
  // A listed row is the raised panel colour at its left edge; the unused fifth row's place is
  // the panel behind it.
  const zel::Color row = At(*rows, Rect("Panel/Room0"), 0.02f, 0.5f), before = At(*empty, Rect("Panel/Room0"), 0.02f, 0.5f);
  EXPECT_GT(row.r + row.g + row.b, before.r + before.g + before.b + 0.05f);

  lobby->SelectRoom(2);  // another wire format: warned, not joined
  engine.Frame(1.0f / 60.0f);
  auto warned = Capture("version-warning");
  const zel::Color w = At(*warned, Rect("Panel/VersionWarning"), 0.03f, 0.5f);
  EXPECT_GT(w.r, w.g + 0.15f) << "the warning's red panel";
  EXPECT_EQ(engine.scenes().ActiveScene()->name(), "MENU");

  for (int i = 0; i < 260; ++i) engine.Frame(1.0f / 60.0f);  // past the 3 s + 1 s fade
  panel->Find("Panel/Address")->GetComponent<zel::UiInputField>()->SetText("192.168.0.300");
  panel->Find("Panel/Join")->GetComponent<zel::UiButton>()->Click();
  auto refused = Capture("address-refused");
  const zel::Color gone = At(*refused, Rect("Panel/VersionWarning"), 0.03f, 0.5f);
  EXPECT_LT(gone.r, w.r - 0.1f) << "the warning faded";
  EXPECT_TRUE(panel->Find("Panel/AddressMessage")->ActiveInHierarchy());
}

INSTANTIATE_TEST_SUITE_P(Languages, LobbyScreen, ::testing::Values("en", "pt"));

}  // namespace
}  // namespace zeltest
