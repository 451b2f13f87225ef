/*
 * Pins down the text form of a ColorData record from both sides: the exact string ToJson writes,
 * and what FromJson accepts or refuses. Writing and reading are first joined in a round trip over
 * awkward floats, then the reader is fed hand-written text, well formed and garbled. The tests
 * share no state and need no engine, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "Scripts/PaintNSpray/ColorData.h"

using Zelvarra::ColorData;

namespace {

// Compares representations because == calls 0.0f and -0.0f equal and would miss a lost sign.
bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

TEST(ColorData, WritesTheMembersInOrder) {
  ColorData d;
  d.c0 = zel::Color(1, 0, 0, 1);
  d.c1 = zel::Color(0, 0.5f, 0.25f, 1);
  d.c2 = zel::Color(0.1f, 0.2f, 0.3f, 0.4f);
  // Whole values keep their ".0", and 0.1f must come out as 0.1, not as a longer expansion such as
  // 0.100000001.
  EXPECT_EQ(d.ToJson(),
            "{\"c0\":{\"r\":1.0,\"g\":0.0,\"b\":0.0,\"a\":1.0},"
            "\"c1\":{\"r\":0.0,\"g\":0.5,\"b\":0.25,\"a\":1.0},"
            "\"c2\":{\"r\":0.1,\"g\":0.2,\"b\":0.3,\"a\":0.4}}");
}

TEST(ColorData, EveryFloatReadsBackBitForBit) {
  // Each value lies within 0..1, since FromJson refuses channels outside that range; -0.0f passes
  // because it does not compare below 0.
  const float cases[] = {
      0.0f,
      1.0f,
      0.1f,                                        // not exact in binary: shortest text must still read back
      std::numeric_limits<float>::denorm_min(),    // smallest denormal
      std::numeric_limits<float>::min() * 0.75f,   // a larger denormal
      std::numeric_limits<float>::min(),           // smallest normal
      std::nextafter(1.0f, 0.0f),                  // 1 - epsilon/2
      std::nextafter(0.0f, 1.0f) * 3,              // another denormal
      0.33333334f,
      200.0f / 255.0f,                             // an 8-bit channel
      -0.0f,                                       // keeps its sign
  };
  for (float v : cases) {
    ColorData d;
    // 1 - v stays in range too: 0.1f gives about 0.9, and a denormal rounds to exactly 1.
    d.c0 = zel::Color(v, 1 - v, v, 1);
    d.c1 = zel::Color(1, v, 0, v);
    d.c2 = zel::Color(v, v, v, v);
    auto back = ColorData::FromJson(d.ToJson());
    ASSERT_TRUE(back) << d.ToJson();
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(SameBits(back->c0[i], d.c0[i])) << v << " channel " << i;
      EXPECT_TRUE(SameBits(back->c1[i], d.c1[i])) << v << " channel " << i;
      EXPECT_TRUE(SameBits(back->c2[i], d.c2[i])) << v << " channel " << i;
    }
  }
}

TEST(ColorData, ReadsTextOfOtherWriters) {
  // Spaces, whole numbers, exponents and members in another order are still the same record.
  auto d = ColorData::FromJson(
      " { \"c2\" : {\"a\":1,\"b\":0,\"g\":0,\"r\":1e0}, \"c0\":{\"r\":0,\"g\":1,\"b\":0,\"a\":1},"
      "\"c1\":{\"r\":0.5,\"g\":0.5,\"b\":0.5,\"a\":1}, \"extra\": 3 } ");
  // The unknown member "extra" must be skipped, not make the whole record fail.
  ASSERT_TRUE(d);
  EXPECT_EQ(d->c0, zel::Color(0, 1, 0, 1));
  EXPECT_EQ(d->c1, zel::Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(d->c2, zel::Color(1, 0, 0, 1));
}

TEST(ColorData, RefusesGarbledText) {
  const std::string ok = "{\"r\":1,\"g\":1,\"b\":1,\"a\":1}";
  // c0 and c1 are always valid here, so a refusal can only come from the c2 passed in.
  auto three = [&](const std::string& c2) { return "{\"c0\":" + ok + ",\"c1\":" + ok + ",\"c2\":" + c2 + "}"; };
  // The last case keeps 40 characters, which ends inside c1's first key.
  const std::string cases[] = {
      "not json",
      "[]",
      "{}",
      "{\"c0\":" + ok + ",\"c1\":" + ok + "}",            // a slot missing
      three("{\"r\":1,\"g\":1,\"b\":1}"),                 // a channel missing
      three("{\"r\":1.5,\"g\":1,\"b\":1,\"a\":1}"),       // above 1
      three("{\"r\":-0.01,\"g\":1,\"b\":1,\"a\":1}"),     // below 0
      three("{\"r\":NaN,\"g\":1,\"b\":1,\"a\":1}"),       // NaN is no JSON number
      three("{\"r\":\"1\",\"g\":1,\"b\":1,\"a\":1}"),     // a string
      three("{\"r\":1e39,\"g\":1,\"b\":1,\"a\":1}"),      // beyond a float
      three("{\"r\":18446744073709551615,\"g\":1,\"b\":1,\"a\":1}"),
      three("[1,1,1,1]"),
      three(ok).substr(0, 40),                            // cut short
  };
  for (const auto& text : cases) EXPECT_FALSE(ColorData::FromJson(text)) << text;
  // Control case: the same builder with a valid c2 must parse, otherwise the refusals above would
  // prove nothing.
  EXPECT_TRUE(ColorData::FromJson(three(ok)));
}

}  // namespace
