// The tip banner against a loopback server, the language table, the tablet test and the safe area.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

#include "Scripts/GameTypes.h"
#include "Scripts/Globalization/SimpleGlobalization.h"
#include "Scripts/UI/Canvas/CanvasMode.h"
#include "Scripts/UI/Canvas/SafeArea.h"
#include "Scripts/UI/OnlineTip.h"
#include "Scripts/InputHUB/InputBindings.h"
#include "Scripts/UI/Tutorial.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"
#include "platform/http/Http.h"
#include "platform/ui/UiRect.h"
#include "tests/support/EngineFixture.h"

namespace {

class ScreenAdaptTest : public zeltest::EngineTest {
 protected:
  void SetUp() override { Zelvarra::RegisterGameTypes(); }
  zel::Device& device() { return engine.GetSystem<zel::Device>(); }
};

class TipServer {
 public:
  TipServer() {
    server.Get("/tip", [this](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_content(body, "application/json");
    });
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();
  }
  ~TipServer() {
    server.stop();
    thread.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/tip"; }
  httplib::Server server;
  std::string body;
  int status = 200;
  int port = 0;
  std::thread thread;
};

TEST_F(ScreenAdaptTest, TipBannerFollowsTheDocument) {
  TipServer server;
  struct Case {
    const char* name;
    int status;
    std::string body;
    bool shown;
    const char* logged;  // "" when nothing is expected
  };
  const Case cases[] = {
      {"width 600", 200, R"({"message":"Dica do dia","width":600})", true, ""},
      {"width 0: nothing", 200, R"({"message":"x","width":0})", false, ""},
      {"members left out: width 0", 200, R"({})", false, ""},
      {"not JSON", 200, "<html>oops</html>", false, ""},
      {"wrong type", 200, R"({"message":5,"width":600})", false, ""},
      {"server error", 500, R"({"message":"x","width":600})", false, "Erro ao baixar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.status = c.status;
    server.body = c.body;
    zel::Node* root = engine.CreateNode("Tip");
    zel::Node* panel = engine.CreateNode("Banner", root);
    auto* rect = panel->AddComponent<zel::UiRect>();
    rect->sizeDelta = {10, 10};
    zel::Node* label = engine.CreateNode("Label", panel);
    auto* text = label->AddComponent<zel::UiText>();
    panel->SetActive(false);
    zel::LogCapture log;
    auto* tip = root->AddComponent<Zelvarra::OnlineTip>();
    tip->url = server.Url();
    tip->tipUI = panel;
    tip->label = text;
    // The frame never waits: frames run until the answer is in, within a bounded time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!tip->done && std::chrono::steady_clock::now() < deadline) {
      engine.Frame(1.0f / 60.0f);
      if (!tip->done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(tip->done);
    EXPECT_EQ(panel->ActiveSelf(), c.shown);
    if (c.shown) {
      EXPECT_EQ(rect->sizeDelta, zel::Vec2(600, 100));
      EXPECT_EQ(text->text, "Dica do dia");
    }
    if (*c.logged) EXPECT_TRUE(log.Contains(c.logged));
    EXPECT_EQ(engine.GetSystem<zel::Http>().client().Pending(), 0u) << "the request is released";
    engine.DestroyImmediate(root);
  }
}

TEST_F(ScreenAdaptTest, NoTipAddressMakesNoRequest) {
  auto* tip = engine.CreateNode("Tip")->AddComponent<Zelvarra::OnlineTip>();
  engine.Frame(1.0f / 60.0f);
  EXPECT_TRUE(tip->done);
  EXPECT_EQ(engine.GetSystem<zel::Http>().client().Pending(), 0u);
}

TEST_F(ScreenAdaptTest, LanguageTable) {
  struct Case {
    const char* lang;
    bool debugEN;
    const char* filled;     // entry with both texts
    const char* emptyEn;    // entry with an empty enus
    const char* emptyPt;    // entry with an empty ptbr
  };
  const Case cases[] = {
      {"pt", false, "Pilotar", "Cena", ""},
      {"en", false, "Ride", "Cena", "Scene text"},
      // Portuguese system, English forced by the scene.
      {"pt", true, "Ride", "Cena", "Scene text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lang) + (c.debugEN ? " debugEN" : ""));
    device().overrideLanguage = c.lang;
    zel::Node* root = engine.CreateNode("Screen");
    auto* a = engine.CreateNode("A", root)->AddComponent<zel::UiText>();
    auto* b = engine.CreateNode("B", root)->AddComponent<zel::UiText>();
    auto* d = engine.CreateNode("C", root)->AddComponent<zel::UiText>();
    a->text = "?";
    b->text = "Cena";
    d->text = "Scene text";
    auto* g = root->AddComponent<Zelvarra::SimpleGlobalization>();
    g->debugEN = c.debugEN;
    g->texts = {{"a", a, "Pilotar", "Ride"}, {"b", b, "Cena", ""}, {"c", d, "", "Scene text"}};
    engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(a->text, c.filled);
    EXPECT_EQ(b->text, c.emptyEn);
    EXPECT_EQ(d->text, c.emptyPt);
    engine.DestroyImmediate(root);
  }
}

TEST_F(ScreenAdaptTest, SystemLocaleChoosesTheLanguage) {
  struct Case {
    const char* locale;
    const char* lang;
  };
  for (const Case c : {Case{"pt_BR.UTF-8", "pt"}, Case{"pt", "pt"}, Case{"en_US.UTF-8", "en"}, Case{"C.UTF-8", ""},
                       Case{"de_DE@euro", "de"}}) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(zel::LanguageFromLocale(c.locale), c.lang);
  }
}

TEST_F(ScreenAdaptTest, IsTablet) {
  struct Case {
    const char* name;
    bool mobile;
    float dpi;
    zel::Vec2 screen;
    const char* model;
    bool tablet;
  };
  const Case cases[] = {
      {"phone 1080 x 2340 at 400 dpi: 6.44 in", true, 400, {1080, 2340}, "", false},
      {"tablet 1600 x 2560 at 300 dpi: 10.1 in", true, 300, {1600, 2560}, "", true},
      {"7 in exactly", true, 100, {700, 0}, "", true},
      {"no DPI, model with pad", true, 0, {1080, 2340}, "Super iPad Air", true},
      {"no DPI, model with TAB", true, 0, {1080, 2340}, "Galaxy TAB S7", true},
      {"no DPI, a phone's model", true, 0, {1600, 2560}, "Moto G", false},
      {"desktop with a large screen", false, 96, {3840, 2160}, "Tablet PC", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device().overrideMobile = c.mobile;
    device().overrideDpi = c.dpi;
    device().overrideScreen = c.screen;
    device().overrideModel = c.model;
    zel::LogCapture log;
    auto* cm = engine.CreateNode("Canvas")->AddComponent<Zelvarra::CanvasMode>();
    EXPECT_EQ(cm->IsTablet(), c.tablet);
    EXPECT_EQ(cm->IsPhone(), c.mobile && !c.tablet);
    if (c.mobile && c.dpi == 0) EXPECT_TRUE(log.Contains("DPI não disponível"));
  }
}

TEST_F(ScreenAdaptTest, ApplySafeArea) {
  struct Case {
    const char* name;
    zel::Vec2 screen;
    zel::Rect2D safe;
    zel::Vec2 lo, hi;
  };
  const Case cases[] = {
      {"full width: the 50 px margin", {1000, 500}, {0, 0, 1000, 500}, {0.05f, 0}, {0.95f, 1}},
      {"notch wider than the margin", {2000, 1000}, {150, 0, 1700, 1000}, {0.075f, 0}, {0.925f, 1}},
      {"home bar: the bottom follows the safe area", {1000, 500}, {0, 40, 1000, 460}, {0.05f, 0.08f}, {0.95f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device().overrideScreen = c.screen;
    device().overrideSafeArea = c.safe;
    zel::Node* n = engine.CreateNode("Safe");
    auto* rect = n->AddComponent<zel::UiRect>();
    rect->sizeDelta = {30, 30};
    n->AddComponent<Zelvarra::SafeArea>();
    EXPECT_NEAR(rect->anchorMin.x, c.lo.x, 1e-6f);
    EXPECT_NEAR(rect->anchorMin.y, c.lo.y, 1e-6f);
    EXPECT_NEAR(rect->anchorMax.x, c.hi.x, 1e-6f);
    EXPECT_NEAR(rect->anchorMax.y, c.hi.y, 1e-6f);
    EXPECT_EQ(rect->sizeDelta, zel::Vec2(0, 0));
    engine.DestroyImmediate(n);
  }
}

TEST_F(ScreenAdaptTest, FirstRideHintShowsOnce) {
  device().overrideLanguage = "pt";
  auto make = [&] {
    zel::Node* root = engine.CreateNode("Ride");
    zel::Node* panel = engine.CreateNode("Hint", root);
    auto* label = engine.CreateNode("Text", panel)->AddComponent<zel::UiText>();
    panel->SetActive(false);
    auto* t = root->AddComponent<Zelvarra::Tutorial>();
    t->tipPanel = panel;
    t->tipLabel = label;
    engine.Frame(1.0f / 60.0f);
    return t;
  };
  auto* first = make();
  EXPECT_TRUE(first->tipPanel->ActiveSelf());
  EXPECT_EQ(first->tipLabel->text, first->ptTip);
  first->DisableTip();
  EXPECT_FALSE(first->tipPanel->ActiveSelf());
  EXPECT_EQ(engine.GetSystem<zel::Settings>().store().GetInt("tutorial"), 1);
  auto* second = make();
  EXPECT_FALSE(second->tipPanel->ActiveSelf()) << "second ride: no hint";
}

TEST_F(ScreenAdaptTest, FirstRideHintNamesTheKeyWithoutATouchScreen) {
  auto bindings = Zelvarra::InputBindings::Load(engine, "input/bindings.json");
  ASSERT_TRUE(bindings) << bindings.error();
  struct Case {
    bool touch;
    const char* lang;
    bool withBindings;
    const char* expected;
  };
  const Case cases[] = {
      {true, "en", true, "Tap the character to switch between standing and sitting on the bike."},
      {true, "pt", true, "Toque no personagem para alternar entre ficar em pé e sentado na moto."},
      {false, "en", true, "Press E to switch between standing and sitting on the bike."},
      {false, "pt", true, "Aperte E para alternar entre ficar em pé e sentado na moto."},
      {false, "en", false, "Tap the character to switch between standing and sitting on the bike."},
  };
  for (const Case& c : cases) {
    device().overrideTouch = c.touch;
    device().overrideLanguage = c.lang;
    auto* t = engine.CreateNode("Ride")->AddComponent<Zelvarra::Tutorial>();
    if (c.withBindings) t->bindings = bindings->get();
    EXPECT_EQ(t->TipText(), c.expected) << c.touch << c.lang;
  }
}

}  // namespace
