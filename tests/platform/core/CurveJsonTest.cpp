/*
 * Checks curve evaluation, the JSON round trip of records declared with ZEL_FIELDS, and the bounds
 * of the random and noise helpers. Paint and Options are the records that ToJson writes and that
 * FromJson or FromJsonInto reads back. The tests share no objects, so each can run alone.
 */
#include <gtest/gtest.h>

#include "platform/core/Curve.h"
#include "platform/core/Json.h"
#include "platform/core/Random.h"

using namespace zel;

namespace {

TEST(Curve, HermiteBetweenKeysClampedOutside) {
  Curve c({{0, 0, 0, 2}, {1, 1, 0, 0}, {2, 0, 0, 0}});
  EXPECT_FLOAT_EQ(c.Evaluate(-5), 0.0f);  // before the first key
  EXPECT_FLOAT_EQ(c.Evaluate(7), 0.0f);   // after the last key
  EXPECT_FLOAT_EQ(c.Evaluate(1), 1.0f);   // on a key
  // h00*0 + h10*1*2 + h01*1 + h11*0 at s = 0.5: 0.125*2 + 0.5
  EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 0.75f);
  // Runs from value 10 at time 0 to 30 at time 4, a slope of 5, so time 1 gives 15.
  Curve line = Curve::Linear(0, 10, 4, 30);
  EXPECT_FLOAT_EQ(line.Evaluate(1), 15.0f);
  EXPECT_FLOAT_EQ(Curve().Evaluate(3), 0.0f);
}

struct Paint {
  Color c0{1, 0, 0, 1};
  Color c1{0, 1, 0, 1};
  ZEL_FIELDS(c0, c1)
};
struct Options {
  int motoAtual = 0;
  int controleSelecionado = 1;
  int sombra = 0;
  ZEL_FIELDS(motoAtual, controleSelecionado, sombra)
};

TEST(Json, RecordsInDeclarationOrder) {
  EXPECT_EQ(ToJson(Options{}), R"({"motoAtual":0,"controleSelecionado":1,"sombra":0})");
  Paint p;
  p.c1 = Color(0.1f, 0.2f, 0.3f, 0.4f);
  std::string text = ToJson(p);
  // Position 0 means the text starts this way. The match stops after the 1, so 1 and 1.0 both
  // pass.
  EXPECT_EQ(text.find("{\"c0\":{\"r\":1"), 0u) << text;
  auto back = FromJson<Paint>(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->c1.g, 0.2f);  // reads back the same 32-bit float
  EXPECT_EQ(back->c1.a, 0.4f);
}

TEST(Json, BadInputLeavesTheRecordUnchanged) {
  // One record takes all the bad texts in turn.
  Options o{3, 2, 1};
  const char* bad[] = {"not json", "[1,2]", R"({"sombra":"high"})", ""};
  for (const char* text : bad) {
    EXPECT_FALSE(FromJsonInto(text, o)) << text;
    EXPECT_EQ(o.motoAtual, 3);
    EXPECT_EQ(o.sombra, 1);
  }
  // Unknown members are ignored; missing ones keep their values.
  EXPECT_TRUE(FromJsonInto(R"({"sombra":0,"extra":true})", o));
  EXPECT_EQ(o.sombra, 0);
  EXPECT_EQ(o.controleSelecionado, 2);
}

TEST(Random, RangesAndNoise) {
  Random r;
  for (int i = 0; i < 200; ++i) {
    int v = r.Range(3, 6);
    EXPECT_GE(v, 3);
    EXPECT_LT(v, 6);
  }
  // An empty range gives its lower bound, although the upper one is otherwise excluded.
  EXPECT_EQ(r.Range(4, 4), 4);
  ByteGenerator a, b;
  EXPECT_EQ(a.NextByte(), b.NextByte());  // default seed: same sequence
  for (float x = 0; x < 5; x += 0.37f) {
    float n = PerlinNoise(x, x * 0.5f);
    EXPECT_GE(n, 0.0f);
    EXPECT_LE(n, 1.0f);
  }
}

}  // namespace
