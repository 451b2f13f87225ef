// The bike's instruments: the dash panel on the speed event, the two needles and the digital
// speedometer every frame.
#include <gtest/gtest.h>

#include "Scripts/GameData/GameData.h"
#include "Scripts/GameTypes.h"
#include "Scripts/Zelvarra/Bike/ATPanel.h"
#include "Scripts/Zelvarra/Bike/AnalogSpeedo.h"
#include "Scripts/Zelvarra/Bike/AnalogTacho.h"
#include "Scripts/Zelvarra/Bike/DigitalSpeedo.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel3D.h"
#include "tests/support/EngineFixture.h"

namespace zeltest {
namespace {

constexpr float kDt = 1.0f / 60.0f;

TEST(DigitalSpeedo, RoundsToNearestWithHalvesToEvenAndKeepsTheSign) {
  struct Case {
    float kmh;
    const char* text;
  };
  const Case cases[] = {
      {2.5f, "2"},   {3.5f, "4"},   {2.9f, "3"},  {2.4f, "2"},  {0.0f, "0"},
      {-2.5f, "-2"}, {-3.5f, "-4"}, {-12.6f, "-13"},
      {-0.4f, "0"},  // no "-0"
      {119.5f, "120"},
  };
  for (const auto& c : cases) EXPECT_EQ(Zelvarra::DigitalSpeedo::SpeedText(c.kmh), c.text) << c.kmh;
}

TEST(AnalogNeedles, SpeedoStopsAtOneHundredTenPercentAndRestsInReverse) {
  struct Case {
    float kmh, maxspeed, angle;
  };
  const Case cases[] = {
      {60, 120, 60},    {120, 120, 120},
      {132, 120, 132},  // 110 % of top speed
      {200, 120, 132},  // stops there
      {-15, 120, 0},    // reverse: at rest
      {50, 0, 0},       // no top speed in the template: at rest, no division by zero
  };
  for (const auto& c : cases)
    EXPECT_NEAR(Zelvarra::AnalogSpeedo::NeedleAngle(c.kmh, c.maxspeed, 120.0f), c.angle, 1e-4f) << c.kmh;
}

TEST(AnalogNeedles, TachoBlendsThrottleIntoEngineSpeedBetweenSixAndTwentyKmh) {
  struct Case {
    float throttle, rpmN, kmh, angle;
  };
  const Case cases[] = {
      {0.5f, 0.9f, 0.0f, 60.0f},    // in place: the throttle (revving on the spot)
      {0.5f, 0.9f, 6.0f, 60.0f},
      {0.2f, 0.8f, 13.0f, 60.0f},   // halfway: (0.2 + 0.8) / 2
      {0.5f, 0.9f, 20.0f, 108.0f},  // on the move: the engine speed
      {0.0f, 0.4f, 90.0f, 48.0f},
      {-1.0f, 0.1f, -5.0f, -120.0f},  // braking in place reads the negative throttle
  };
  for (const auto& c : cases)
    EXPECT_NEAR(Zelvarra::AnalogTacho::NeedleAngle(c.throttle, c.rpmN, c.kmh, 120.0f), c.angle, 1e-4f) << c.kmh;
}

class InstrumentsTest : public EngineTest {
 protected:
  void SetUp() override {
    Zelvarra::RegisterGameTypes();
    Zelvarra::RegisterGameLoaders(engine);
    gameData = engine.assets().Add("test/GameData", std::make_unique<Zelvarra::GameData>());
    dash = engine.assets().Add("test/dash", std::make_unique<zel::Material>("gauge"));
  }

  struct Bike {
    Zelvarra::ZelController* moto;
    Zelvarra::ATPanel* panel;
    zel::MeshRenderer* dashMesh;
  };
  /// A bike with its controller (fields only), the dash panel and its four texts.
  Bike MakeBike(const std::string& name) {
    zel::Node* n = engine.CreateNode(name);
    n->SetActive(false);
    auto* moto = n->AddComponent<Zelvarra::ZelController>();
    moto->SetEnabled(false);
    moto->maxspeed = 120;
    auto* p = n->AddComponent<Zelvarra::ATPanel>();
    p->speed1 = n->CreateChild("speed1")->AddComponent<zel::TextLabel3D>();
    p->speed2 = n->CreateChild("speed2")->AddComponent<zel::TextLabel3D>();
    p->gear1 = n->CreateChild("gear1")->AddComponent<zel::TextLabel3D>();
    p->gear2 = n->CreateChild("gear2")->AddComponent<zel::TextLabel3D>();
    p->panel = dash;
    p->gameData = gameData;
    auto* r = n->CreateChild("dash")->AddComponent<zel::MeshRenderer>();
    r->materials = {dash};
    n->SetActive(true);
    return {moto, p, r};
  }

  Zelvarra::GameData* gameData = nullptr;
  zel::Material* dash = nullptr;
};

TEST_F(InstrumentsTest, DashShowsItsOwnBikesSpeedAndTheEventsGear) {
  Bike b = MakeBike("Bike");
  engine.Frame(kDt);
  struct Case {
    const char* what;
    float bikeSpeed, rpmN;
    int gear;
    const char* speed;
    const char* gearText;
    int inGear;
  };
  const Case cases[] = {
      {"before the first physics step", 2.9f, 0.1f, 0, "2", "(N)", 0},
      {"first gear", 14.2f, 0.45f, 1, "14", "(1)", 1},
      {"reversing: no sign", -6.7f, 0.2f, 1, "6", "(1)", 1},
      {"top gear of the table", 130.0f, 1.0f, 7, "130", "(7)", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    b.moto->bikeSpeed = c.bikeSpeed;
    b.moto->rpmN = c.rpmN;
    gameData->UpdateSpeed(c.bikeSpeed, c.gear);
    for (auto* t : {b.panel->speed1, b.panel->speed2}) EXPECT_EQ(t->text, c.speed);
    for (auto* t : {b.panel->gear1, b.panel->gear2}) EXPECT_EQ(t->text, c.gearText);
    EXPECT_FLOAT_EQ(b.panel->panel->GetFloat("_RPM"), c.rpmN);
    EXPECT_EQ(b.panel->panel->GetInt("_InGear"), c.inGear);
  }
  // Every gear of the table.
  for (int g = 1; g <= 7; ++g) {
    b.panel->Tick(0, g);
    EXPECT_EQ(b.panel->gear1->text, "(" + std::to_string(g) + ")");
  }
}

TEST_F(InstrumentsTest, DashPanelSpeedIsItsOwnBikesNotTheEvents) {
  Bike b = MakeBike("Bike");
  engine.Frame(kDt);
  b.moto->bikeSpeed = 47.8f;
  b.panel->Tick(12, 3);
  EXPECT_EQ(b.panel->speed1->text, "47");
}

TEST_F(InstrumentsTest, GearChangeWithoutAWholeKmhChangeWaitsForTheNextSpeedChange) {
  Bike b = MakeBike("Bike");
  engine.Frame(kDt);
  b.moto->bikeSpeed = 30.2f;
  gameData->UpdateSpeed(30.2f, 2);
  ASSERT_EQ(b.panel->gear1->text, "(2)");
  b.moto->bikeSpeed = 30.9f;
  gameData->UpdateSpeed(30.9f, 3);
  EXPECT_EQ(b.panel->gear1->text, "(2)");
  EXPECT_EQ(b.panel->speed1->text, "30");
  b.moto->bikeSpeed = 31.0f;
  gameData->UpdateSpeed(31.0f, 3);
  EXPECT_EQ(b.panel->gear1->text, "(3)");
  EXPECT_EQ(b.panel->gear2->text, "(3)");
}

TEST_F(InstrumentsTest, EachBikeDrawsItsOwnDashAndTheSharedMaterialIsLeftAlone) {
  Bike a = MakeBike("A");
  Bike b = MakeBike("B");
  engine.Frame(kDt);
  ASSERT_NE(a.panel->panel, dash);
  EXPECT_EQ(a.dashMesh->GetMaterial(0), a.panel->panel);
  EXPECT_EQ(b.dashMesh->GetMaterial(0), b.panel->panel);
  EXPECT_EQ(a.panel->panel->shader, "gauge");
  a.moto->rpmN = 0.3f;
  b.moto->rpmN = 0.9f;
  gameData->UpdateSpeed(20.0f, 2);
  EXPECT_FLOAT_EQ(a.dashMesh->GetMaterial(0)->GetFloat("_RPM"), 0.3f);
  EXPECT_FLOAT_EQ(b.dashMesh->GetMaterial(0)->GetFloat("_RPM"), 0.9f);
  EXPECT_FALSE(dash->HasFloat("_RPM"));
}

TEST_F(InstrumentsTest, GearPastTheTableKeepsTheLastLabel) {
  Bike b = MakeBike("Bike");
  engine.Frame(kDt);
  b.panel->Tick(0, 5);
  zel::LogCapture log;
  b.panel->Tick(0, 8);
  b.panel->Tick(0, -1);
  EXPECT_EQ(b.panel->gear1->text, "(5)");
  EXPECT_EQ(b.panel->panel->GetInt("_InGear"), 1);
  EXPECT_TRUE(log.Contains("Marcha fora da tabela"));
}

TEST_F(InstrumentsTest, DestroyedDashStopsListening) {
  Bike b = MakeBike("Bike");
  engine.Frame(kDt);
  const int listeners = gameData->onSpeedChanged.Count();
  engine.Destroy(b.panel->node());
  engine.Frame(kDt);
  EXPECT_EQ(gameData->onSpeedChanged.Count(), listeners - 1);
  gameData->UpdateSpeed(55.0f, 3);  // must not reach the destroyed panel
}

TEST_F(InstrumentsTest, NeedlesAndDigitalSpeedoFollowTheControllerEveryFrame) {
  zel::Node* n = engine.CreateNode("Bike");
  n->SetActive(false);
  auto* moto = n->AddComponent<Zelvarra::ZelController>();
  moto->SetEnabled(false);
  moto->maxspeed = 100;
  auto* speedo = n->AddComponent<Zelvarra::AnalogSpeedo>();
  speedo->speedo = n->CreateChild("speedNeedle");
  auto* tacho = n->AddComponent<Zelvarra::AnalogTacho>();
  tacho->rpm = n->CreateChild("rpmNeedle");
  tacho->maxAngle = 200;
  auto* digital = n->AddComponent<Zelvarra::DigitalSpeedo>();
  digital->speedo = n->CreateChild("digits")->AddComponent<zel::TextLabel3D>();
  n->SetActive(true);

  moto->bikeSpeed = 50.5f;
  moto->rpmN = 0.5f;
  engine.Frame(kDt);
  // About the needle's own vertical axis only.
  EXPECT_NEAR(glm::angle(speedo->speedo->LocalRotation()) * zel::kRad2Deg, 60.6f, 0.01f);
  EXPECT_NEAR(glm::dot(glm::axis(speedo->speedo->LocalRotation()), zel::kUp), 1.0f, 1e-4f);
  EXPECT_NEAR(glm::angle(tacho->rpm->LocalRotation()) * zel::kRad2Deg, 100.0f, 0.01f);
  EXPECT_EQ(digital->speedo->text, "50");

  moto->bikeSpeed = -3.5f;
  engine.Frame(kDt);
  EXPECT_NEAR(glm::angle(speedo->speedo->LocalRotation()), 0.0f, 1e-4f);
  EXPECT_EQ(digital->speedo->text, "-4");
}

}  // namespace
}  // namespace zeltest
