// The save component and the options record: the first run, a stored name and record, records
// that must be ignored, the exact JSON, and the vegetation level's rounding and groups.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>

#include "Scripts/Configuracao/VegetationApply.h"
#include "Scripts/Configuracao/VegetationControl.h"
#include "Scripts/GameTypes.h"
#include "Scripts/SaveGame/Dados.h"
#include "Scripts/SaveGame/Salvamento.h"
#include "platform/core/Node.h"
#include "platform/device/MemorySettingsStore.h"
#include "platform/device/Settings.h"
#include "tests/support/EngineFixture.h"

namespace zeltest {
namespace {

using Values = std::map<std::string, zel::SettingValue, std::less<>>;

class SalvamentoTest : public EngineTest {
 protected:
  void SetUp() override {
    Zelvarra::RegisterGameTypes();
    Use({});
  }
  void Use(Values values) {
    auto s = std::make_unique<zel::MemorySettingsStore>(std::move(values));
    store = s.get();
    engine.GetSystem<zel::Settings>().Use(std::move(s));
  }
  // A save component on a fresh node, created with the fields set as a scene would set them.
  Zelvarra::Salvamento* MakeSave() {
    zel::Node* n = engine.CreateNode("Save");
    n->SetActive(false);
    auto* s = n->AddComponent<Zelvarra::Salvamento>();
    s->dadosGame = &gd;
    n->SetActive(true);
    return s;
  }
  Zelvarra::GameData gd;
  zel::MemorySettingsStore* store = nullptr;
};

TEST_F(SalvamentoTest, FirstRunMakesAndStoresANameAndLeavesTheOptionsAlone) {
  gd.currentUIControl = 1;
  gd.useShadows = 0;
  std::set<std::string> names;
  for (int run = 0; run < 30; ++run) {
    Use({});
    auto* s = MakeSave();
    const std::string name = store->GetString("playername");
    ASSERT_TRUE(std::regex_match(name, std::regex("player_[1-9][0-9]{2}"))) << name;
    EXPECT_LE(std::stoi(name.substr(7)), 998);
    EXPECT_EQ(s->playername, name);
    // Stored at once: already flushed.
    EXPECT_EQ(std::get<std::string>(store->persisted().at("playername")), name);
    EXPECT_FALSE(store->HasKey("dados"));
    EXPECT_EQ(gd.currentUIControl, 1);
    EXPECT_EQ(gd.useShadows, 0);
    names.insert(name);
  }
  EXPECT_GT(names.size(), 1u);  // drawn, not fixed
}

TEST_F(SalvamentoTest, StoredNameAndRecordAreLoadedBadRecordsKeepTheOptions) {
  struct Case {
    const char* dados;
    int scheme, shadows;
  };
  // The record starts at scheme 1, shadows 0 in every case.
  const std::vector<Case> cases = {
      {R"({"motoAtual":0,"controleSelecionado":2,"sombra":1})", 2, 1},
      {R"({"motoAtual":5,"controleSelecionado":0,"sombra":3})", 0, 3},  // motoAtual is not read back
      {R"({"sombra":1,"controleSelecionado":2})", 2, 1},                 // order does not matter when reading
      {"not json", 1, 0},
      {"", 1, 0},
      {R"({"controleSelecionado":"2","sombra":1})", 1, 0},  // a string where a number belongs
      {R"({"controleSelecionado":2})", 1, 0},               // a field missing
      {R"({"controleSelecionado":7,"sombra":1})", 1, 0},    // no such scheme: the player would have no controls
      {R"({"controleSelecionado":1.5,"sombra":1})", 1, 0},
      {R"({"controleSelecionado":99999999999,"sombra":1})", 1, 0},
      {R"([1,2,3])", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dados);
    gd.currentUIControl = 1;
    gd.useShadows = 0;
    Use({{"playername", std::string("Ana")}, {"dados", std::string(c.dados)}});
    auto* s = MakeSave();
    EXPECT_EQ(s->playername, "Ana");
    EXPECT_EQ(gd.currentUIControl, c.scheme);
    EXPECT_EQ(gd.useShadows, c.shadows);
    EXPECT_EQ(store->FlushCount(), 0);  // nothing written back on load
  }
  // "dados" stored under another type reads as absent.
  Use({{"playername", std::string("Ana")}, {"dados", 3}});
  gd.currentUIControl = 1;
  MakeSave();
  EXPECT_EQ(gd.currentUIControl, 1);
}

TEST_F(SalvamentoTest, SavedRecordIsTheExactCompactJsonAndRaisesTheOptionsEvent) {
  auto* s = MakeSave();
  int raised = 0;
  gd.onOptionsChanged.Add([&] { ++raised; });
  struct Case {
    int scheme, shadows;
    const char* json;
  };
  for (const Case& c : {Case{1, 0, R"({"motoAtual":0,"controleSelecionado":1,"sombra":0})"},
                        Case{0, 1, R"({"motoAtual":0,"controleSelecionado":0,"sombra":1})"},
                        Case{2, -4, R"({"motoAtual":0,"controleSelecionado":2,"sombra":-4})"}}) {
    gd.currentUIControl = c.scheme;
    gd.useShadows = c.shadows;
    const int flushes = store->FlushCount();
    s->SalvarDados();
    EXPECT_EQ(std::get<std::string>(store->persisted().at("dados")), c.json);
    EXPECT_EQ(store->FlushCount(), flushes + 1);
  }
  EXPECT_EQ(raised, 3);
  // The record read back is the one written.
  auto d = Zelvarra::Dados::FromJson(R"({"motoAtual":0,"controleSelecionado":2,"sombra":-4})");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->ToJson(), R"({"motoAtual":0,"controleSelecionado":2,"sombra":-4})");
}

TEST_F(SalvamentoTest, VegetationLevelRoundsHalvesToEvenAndShowsGroupsUpToIt) {
  zel::Node* n = engine.CreateNode("Veg");
  auto* control = n->AddComponent<Zelvarra::VegetationControl>();
  ASSERT_EQ(Zelvarra::VegetationControl::instance, control);
  EXPECT_EQ(control->GetVegetation(), 2);  // the default when absent
  zel::Node* map = engine.CreateNode("Vegetacao");
  std::vector<zel::Node*> groups;
  for (int i = 0; i < 4; ++i) groups.push_back(engine.CreateNode("Vegetacao" + std::to_string(i), map));
  auto* apply = map->AddComponent<Zelvarra::VegetationApply>();
  apply->vegetacao = groups;
  engine.Frame(1.0f / 60.0f);  // starts: the default level 2 shows the first three groups
  auto shown = [&] {
    std::string s;
    for (zel::Node* g : groups) s += g->ActiveSelf() ? '1' : '0';
    return s;
  };
  EXPECT_EQ(shown(), "1110");

  struct Case {
    float slider;
    int stored;
    const char* groups;
  };
  const std::vector<Case> cases = {
      {1.5f, 2, "1110"}, {2.5f, 2, "1110"}, {3.5f, 4, "1111"}, {0.5f, 0, "1000"}, {0.51f, 1, "1100"},
      {3.0f, 3, "1111"}, {-0.5f, 0, "1000"}, {-1.0f, -1, "0000"}, {-1.5f, -2, "0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slider);
    const int flushes = store->FlushCount();
    control->SetVegetation(c.slider);
    EXPECT_EQ(store->GetInt("vegetation", 99), c.stored);
    EXPECT_EQ(std::get<int>(store->persisted().at("vegetation")), c.stored);
    EXPECT_GE(store->FlushCount(), flushes);
    EXPECT_EQ(shown(), c.groups);
  }
  // Not a number: refused, nothing changes.
  control->SetVegetation(std::nanf(""));
  EXPECT_EQ(store->GetInt("vegetation"), -2);
  // Read anew on every call: a level written elsewhere shows at the next apply.
  store->SetInt("vegetation", 1);
  EXPECT_EQ(control->GetVegetation(), 1);
  apply->Apply();
  EXPECT_EQ(shown(), "1100");
  // The control gone, the groups keep their state and nothing dangles.
  engine.DestroyImmediate(n);
  EXPECT_EQ(Zelvarra::VegetationControl::instance, nullptr);
  engine.DestroyImmediate(map);
}

TEST_F(SalvamentoTest, WithoutAVegetationControlTheGroupsKeepTheirSceneState) {
  zel::Node* map = engine.CreateNode("Vegetacao");
  zel::Node* g0 = engine.CreateNode("Vegetacao0", map);
  zel::Node* g1 = engine.CreateNode("Vegetacao1", map);
  g1->SetActive(false);
  auto* apply = map->AddComponent<Zelvarra::VegetationApply>();
  apply->vegetacao = {g0, g1};
  engine.Frame(1.0f / 60.0f);
  EXPECT_TRUE(g0->ActiveSelf());
  EXPECT_FALSE(g1->ActiveSelf());
}

}  // namespace
}  // namespace zeltest
