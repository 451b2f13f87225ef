#include <gtest/gtest.h>

#include "Scripts/Helpers/Utils.h"
#include "tests/support/EngineFixture.h"

using namespace Zelvarra;

namespace {

struct Skin {
  std::string link;
  std::string hash;
  ZEL_FIELDS(link, hash)
};

TEST(Utils, RoundF2HalvesToEvenInSinglePrecision) {
  struct Case { float in, out; } cases[] = {
      {1.005f, 1.0f},     // 1.005f * 100 is exactly 100.5 in floats: to the even 100
      {0.125f, 0.12f},    // 12.5 to 12
      {-2.675f, -2.68f},  // -267.5 to -268
      {0.135f, 0.14f},
      {3.14159f, 3.14f},
      {0.0f, 0.0f},
  };
  for (auto& c : cases) EXPECT_FLOAT_EQ(Utils::RoundF2(c.in), c.out) << c.in;
  zel::Vec3 v = Utils::RoundV3({1.005f, 0.125f, -2.675f});
  EXPECT_FLOAT_EQ(v.z, -2.68f);
}

TEST(Utils, ArrayJsonWrapper) {
  EXPECT_EQ(Utils::ToJson(std::vector<Skin>{}), R"({"Items":[]})");
  EXPECT_TRUE(Utils::FromJson<Skin>(R"({"Items":[]})").empty());
  std::vector<Skin> skins{{"http://a/1.png", "ab12"}, {"http://b/2.png", "cd34"}};
  std::string text = Utils::ToJson(skins);
  EXPECT_EQ(text, R"({"Items":[{"link":"http://a/1.png","hash":"ab12"},{"link":"http://b/2.png","hash":"cd34"}]})");
  auto back = Utils::FromJson<Skin>(text);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].hash, "cd34");
  EXPECT_NE(Utils::ToJson(skins, true).find('\n'), std::string::npos);
  bool ok = true;
  EXPECT_TRUE(Utils::FromJson<Skin>("{\"Items\": 5}", &ok).empty());
  EXPECT_FALSE(ok);
}

TEST(Utils, WaitsAreCachedPerDuration) {
  EXPECT_EQ(&Utils::GetWait(0.1f), &Utils::GetWait(0.1f));
  EXPECT_NE(&Utils::GetWait(0.1f), &Utils::GetWait(0.2f));
  EXPECT_FLOAT_EQ(Utils::GetWait(0.2f).seconds, 0.2f);
}

TEST(Utils, ToBRL) {
  EXPECT_EQ(Utils::ToBRL(0), "R$\u00A00,00");
  EXPECT_EQ(Utils::ToBRL(1234), "R$\u00A01.234,00");
  EXPECT_EQ(Utils::ToBRL(1234567), "R$\u00A01.234.567,00");
  EXPECT_EQ(Utils::ToBRL(-50), "-R$\u00A050,00");
}

class UtilsNodes : public zeltest::EngineTest {};

TEST_F(UtilsNodes, RenameAndDeleteAllChildren) {
  zel::Node* t = engine.CreateNode("list");
  for (int i = 0; i < 13; ++i) t->CreateChild("x");
  Utils::RenameAllChildren(t, "Item");
  EXPECT_EQ(t->Child(0)->name, "Item_000");
  EXPECT_EQ(t->Child(12)->name, "Item_012");
  class Clearer : public zel::Behaviour {
   public:
    zel::Node* list = nullptr;
    void OnUpdate() override {
      if (list) Utils::DeleteAllChildren(list);
      list = nullptr;
    }
  };
  engine.CreateNode("c")->AddComponent<Clearer>()->list = t;
  engine.Frame(0.016f);
  EXPECT_EQ(t->ChildCount(), 0u);
}

}  // namespace
