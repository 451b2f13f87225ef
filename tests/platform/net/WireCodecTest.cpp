// The wire encodings against their tables, and every decoder's refusal of short, long and
// malformed input.
#include <gmock/gmock.h>

#include <bit>
#include <cmath>

#include "platform/net/NetworkDiscovery.h"
#include "tests/platform/net/NetFixture.h"

using namespace zel;
using Bytes = std::vector<uint8_t>;

namespace {

// Encodes with the writer under test, so tests that build their input with it rely on the boundary
// table below.
Bytes VarUInt(uint64_t v) {
  WireWriter w;
  w.WriteVarUInt(v);
  return w.bytes();
}

// Up to 240 the value is its own byte. Two-byte forms hold v - 240, high part first: 2287 - 240 =
// 2047 = 7 * 256 + 255, giving 241 + 7 = 248, then 255. The 249 form holds v - 2288 in two bytes,
// also high first. From 250 on, the first byte sets the width and the value follows low byte
// first: 67824 is 0x0108F0, so F0 08 01.
TEST(WireCodecTest, VarUIntAtEveryBoundary) {
  struct Case {
    uint64_t value;
    Bytes bytes;
  } cases[] = {
      {0, {0}},
      {240, {240}},                                          // last one-byte value
      {241, {241, 1}},                                       // first two-byte value
      {2287, {248, 255}},                                    // last two-byte value
      {2288, {249, 0, 0}},                                   // first three-byte form
      {67823, {249, 255, 255}},                              // last of it
      {67824, {250, 0xF0, 0x08, 0x01}},                      // v in 3 bytes
      {(1ull << 24) - 1, {250, 255, 255, 255}},
      {1ull << 24, {251, 0, 0, 0, 1}},                       // v in 4 bytes
      {(1ull << 32) - 1, {251, 255, 255, 255, 255}},
      {1ull << 32, {252, 0, 0, 0, 0, 1}},                    // 5 bytes
      {(1ull << 40) - 1, {252, 255, 255, 255, 255, 255}},
      {1ull << 40, {253, 0, 0, 0, 0, 0, 1}},                 // 6 bytes
      {(1ull << 48) - 1, {253, 255, 255, 255, 255, 255, 255}},
      {1ull << 48, {254, 0, 0, 0, 0, 0, 0, 1}},              // 7 bytes
      {(1ull << 56) - 1, {254, 255, 255, 255, 255, 255, 255, 255}},
      {1ull << 56, {255, 0, 0, 0, 0, 0, 0, 0, 1}},           // 8 bytes
      {~0ull, {255, 255, 255, 255, 255, 255, 255, 255, 255}},
  };
  for (auto& c : cases) {
    EXPECT_EQ(VarUInt(c.value), c.bytes) << c.value;
    WireReader r(c.bytes);
    EXPECT_EQ(r.ReadVarUInt(), c.value);
    EXPECT_TRUE(r.Finish()) << c.value;
    // One byte short of every form fails without reading past the end.
    Bytes cut(c.bytes.begin(), c.bytes.end() - 1);
    // For one-byte forms the cut input is empty, so this covers a missing first byte as well as
    // missing value bytes.
    WireReader s(cut);
    s.ReadVarUInt();
    EXPECT_FALSE(s.ok()) << c.value;
  }
}

// Zig-zag maps n >= 0 to 2n and n < 0 to -2n - 1, so small negative numbers stay short. -121
// becomes 241, the first value that needs two bytes.
TEST(WireCodecTest, VarIntZigZag) {
  struct Case {
    int64_t n;
    uint64_t u;
  } cases[] = {{0, 0}, {-1, 1}, {1, 2}, {-2, 3}, {2, 4}, {-121, 241}, {INT64_MAX, ~0ull - 1}, {INT64_MIN, ~0ull}};
  for (auto& c : cases) {
    WireWriter w;
    w.WriteVarInt(c.n);
    EXPECT_EQ(w.bytes(), VarUInt(c.u)) << c.n;
    WireReader r(w.bytes());
    EXPECT_EQ(r.ReadVarInt(), c.n);
    EXPECT_TRUE(r.Finish());
  }
  // An int field refuses values beyond 32 bits.
  WireWriter w;
  w.WriteVarInt(int64_t{1} << 40);
  WireReader r(w.bytes());
  // The varint itself is well formed and fits 64 bits; it is the int reader that must refuse it
  // rather than truncate it.
  WireValue<int>::Read(r);
  EXPECT_FALSE(r.ok());
}

TEST(WireCodecTest, FixedWidthValuesAreLittleEndian) {
  WireWriter w;
  w.WriteBool(true);
  w.WriteFloat(1.0f);
  w.WriteInt64(0x0102030405060708);
  // 1.0f is 0x3F800000, so its bytes run 00 00 80 3F; the int64 likewise starts with its lowest
  // byte, 8.
  EXPECT_EQ(w.bytes(), (Bytes{1, 0, 0, 0x80, 0x3F, 8, 7, 6, 5, 4, 3, 2, 1}));
  Bytes badBool{2};
  WireReader r(badBool);
  r.ReadBool();
  EXPECT_FALSE(r.ok()) << "a bool is 0 or 1";
}

// Prefixes hold the length plus one, leaving 0 for absent and 1 for empty. Strings use two bytes,
// low byte first; byte and float arrays use a VarUInt that counts elements. "ã" is two bytes in
// UTF-8, hence the prefix 3.
TEST(WireCodecTest, AbsentAndEmptyStringsAndArraysDiffer) {
  struct Case {
    const char* what;
    std::function<void(WireWriter&)> write;
    Bytes bytes;
  } cases[] = {
      {"absent string", [](WireWriter& w) { w.WriteString(std::nullopt); }, {0, 0}},
      {"empty string", [](WireWriter& w) { w.WriteString(std::string()); }, {1, 0}},
      {"string", [](WireWriter& w) { w.WriteString(std::string("ã")); }, {3, 0, 0xC3, 0xA3}},
      {"absent bytes", [](WireWriter& w) { w.WriteBytes(std::nullopt); }, {0}},
      {"empty bytes", [](WireWriter& w) { w.WriteBytes(Bytes{}); }, {1}},
      {"bytes", [](WireWriter& w) { w.WriteBytes(Bytes{9, 8}); }, {3, 9, 8}},
      {"absent floats", [](WireWriter& w) { w.WriteFloats(std::nullopt); }, {0}},
      {"empty floats", [](WireWriter& w) { w.WriteFloats(std::vector<float>{}); }, {1}},
      {"floats", [](WireWriter& w) { w.WriteFloats(std::vector<float>{2.0f}); }, {2, 0, 0, 0, 0x40}},
  };
  for (auto& c : cases) {
    WireWriter w;
    c.write(w);
    EXPECT_EQ(w.bytes(), c.bytes) << c.what;
  }
  // Read back to back, each decoder must consume exactly its own bytes, or the next value starts
  // at the wrong place.
  Bytes all;
  for (auto& c : cases) all.insert(all.end(), c.bytes.begin(), c.bytes.end());
  WireReader r(all);
  EXPECT_EQ(r.ReadString(), std::nullopt);
  EXPECT_EQ(r.ReadString(), std::string());
  EXPECT_EQ(r.ReadString(), std::string("ã"));
  EXPECT_EQ(r.ReadBytes(), std::nullopt);
  EXPECT_EQ(r.ReadBytes(), Bytes{});
  EXPECT_EQ(r.ReadBytes(), (Bytes{9, 8}));
  EXPECT_EQ(r.ReadFloats(), std::nullopt);
  EXPECT_EQ(r.ReadFloats(), std::vector<float>{});
  EXPECT_EQ(r.ReadFloats(), std::vector<float>{2.0f});
  EXPECT_TRUE(r.Finish());
}

TEST(WireCodecTest, LimitsOfStringsAndFloatArrays) {
  WireWriter w;
  // The prefix is the length plus one in 16 bits: 65534 gives 65535, the largest that fits, while
  // 65535 would wrap to 0 and read as absent.
  EXPECT_TRUE(w.WriteString(std::string(65534, 'a'))) << "65534 bytes encode as 65535";
  EXPECT_FALSE(w.WriteString(std::string(65535, 'a'))) << "the length prefix would overflow";
  // A float-array count of 16777216 is allowed, one more is refused before any allocation.
  Bytes over = VarUInt(16777216 + 2);
  WireReader r(over);
  r.ReadFloats();
  EXPECT_THAT(r.error(), ::testing::HasSubstr("16777216"));
  // Only the prefix is present, so the error text shows which check fired: the cap for the input
  // above, the missing bytes for this one.
  Bytes atCap = VarUInt(16777216 + 1);
  WireReader s(atCap);
  s.ReadFloats();
  EXPECT_THAT(s.error(), ::testing::HasSubstr("longer than the input")) << "the cap itself is fine, the bytes are missing";
  // The largest allowed array is 64 MiB of floats, and the writer holds an encoded copy as well,
  // so this test needs a lot of memory.
  std::vector<float> big(16777216, 1.0f);
  WireWriter bw;
  EXPECT_TRUE(bw.WriteFloats(big));
  WireReader br(bw.bytes());
  EXPECT_EQ(br.ReadFloats()->size(), 16777216u);
  EXPECT_TRUE(br.Finish());
  big.push_back(0);
  EXPECT_FALSE(WireWriter().WriteFloats(big));
}

TEST(WireCodecTest, MalformedValuesFailWithoutReadingPastTheEnd) {
  // Counts in the table are stored plus one. {250, 0, 0, 1, 7} announces 65535 bytes with one
  // left, and {3, 0, 0, 0, 0, 0} announces two floats, 8 bytes, with five left. The huge count
  // must be refused without its size arithmetic wrapping round.
  struct Case {
    const char* what;
    Bytes bytes;
    std::function<void(WireReader&)> read;
  } cases[] = {
      {"string longer than input", {5, 0, 'a'}, [](WireReader& r) { r.ReadString(); }},
      {"string prefix cut", {5}, [](WireReader& r) { r.ReadString(); }},
      {"invalid UTF-8", {3, 0, 0xC3, 0x28}, [](WireReader& r) { r.ReadString(); }},
      {"overlong UTF-8", {3, 0, 0xC0, 0xAF}, [](WireReader& r) { r.ReadString(); }},
      {"surrogate", {4, 0, 0xED, 0xA0, 0x80}, [](WireReader& r) { r.ReadString(); }},
      {"byte count beyond input", {250, 0, 0, 1, 7}, [](WireReader& r) { r.ReadBytes(); }},
      {"huge byte count", {255, 255, 255, 255, 255, 255, 255, 255, 255}, [](WireReader& r) { r.ReadBytes(); }},
      {"float array cut", {3, 0, 0, 0, 0, 0}, [](WireReader& r) { r.ReadFloats(); }},
      {"float cut", {0, 0, 0}, [](WireReader& r) { r.ReadFloat(); }},
      {"int64 cut", {1, 2, 3, 4, 5, 6, 7}, [](WireReader& r) { r.ReadInt64(); }},
      {"empty input", {}, [](WireReader& r) { r.ReadByte(); }},
  };
  for (auto& c : cases) {
    WireReader r(c.bytes);
    c.read(r);
    EXPECT_FALSE(r.ok()) << c.what;
    // A failed reader stays failed and returns defaults.
    EXPECT_EQ(r.ReadVarUInt(), 0u) << c.what;
    EXPECT_FALSE(r.Finish()) << c.what;
  }
  Bytes trailing{1, 2};
  WireReader t(trailing);
  // Byte 1 is a valid bool, so the read succeeds and Finish() fails only because of the unread 2.
  t.ReadBool();
  EXPECT_FALSE(t.Finish()) << "a trailing byte makes the input too long";
}

class StateCodecTest : public ::testing::Test {
 protected:
  // The engine member is built before this body runs; the types only have to be registered before
  // Make() adds a component.
  StateCodecTest() { zeltest::RegisterNetTestTypes(); }
  zel::Engine engine;
  zeltest::NetTestPlayer& Make() { return *engine.CreateNode("p")->AddComponent<zeltest::NetTestPlayer>(); }
};

TEST_F(StateCodecTest, FullAndChangeStateFollowTheDeclarationOrder) {
  auto& p = Make();
  p.hooks.clear();
  p.ClearDirty();
  p.anim_state.Set(3);
  p.bike_colors.Set(std::string("x"));
  // anim_state is the third variable (bit 2, 0x04) and bike_colors the sixth (bit 5, 0x20), which
  // gives the 0x24 that opens the change state.
  EXPECT_EQ(p.DirtyMask(), 0x04u | 0x20u);
  WireWriter change;
  p.WriteChangeState(change);
  EXPECT_EQ(change.bytes(), (Bytes{0x24, 6, 2, 0, 'x'})) << "mask, anim_state (zig-zag 3), bike_colors";
  WireWriter full;
  // A full state has no mask. The expected bytes are 5 for four floats, sixteen zero bytes, 0 0
  // for the absent name, 6 for anim 3, 0 for not crashed, 1 for bike -1, then the colours and 0
  // for the absent skin.
  p.WriteFullState(full);
  // iptdata [0,0,0,0], name absent, anim 3, not crashed, bike -1, colours "x", skin absent.
  Bytes expect{5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0, 1, 2, 0, 'x', 0};
  EXPECT_EQ(full.bytes(), expect);

  auto& q = Make();
  q.hooks.clear();
  WireReader r(change.bytes());
  // Reading only stages the values; handlers run in ApplyStaged(). That lets the caller check with
  // Finish() that nothing is left over before any variable changes.
  ASSERT_TRUE(q.ReadChangeState(r) && r.Finish());
  q.ApplyStaged();
  EXPECT_THAT(q.HookLines(), ::testing::ElementsAre("anim_state 0->3", "bike_colors absent->'x'"));
}

TEST_F(StateCodecTest, MalformedStateChangesNothing) {
  auto& p = Make();
  p.hooks.clear();
  // The seven variables use bits 0 to 6, so 0x80 names none. In the string case 9 announces eight
  // bytes and one follows; in the array case 200 announces 199 floats and none follow.
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"bit without a variable", {0x80}},
      {"variable missing", {0x04}},
      {"bool not 0 or 1", {0x08, 7}},
      {"string cut", {0x02, 9, 0, 'a'}},
      {"array count beyond input", {0x01, 200}},
      {"empty", {}},
  };
  for (auto& c : cases) {
    WireReader r(c.bytes);
    EXPECT_FALSE(p.ReadChangeState(r) && r.Finish()) << c.what;
    p.ApplyStaged();  // nothing staged: nothing applied
  }
  // One player takes all the cases in turn, so a value leaking from any of them would show up
  // here.
  EXPECT_TRUE(p.hooks.empty());
  EXPECT_EQ(p.anim_state.get(), 0);
  // A full state one byte short fails as a whole.
  WireWriter full;
  p.WriteFullState(full);
  // The byte removed is the absent skin's 0, so six variables decode well and the state must still
  // be refused.
  Bytes cut(full.bytes().begin(), full.bytes().end() - 1);
  WireReader r(cut);
  EXPECT_FALSE(p.ReadFullState(r));
}

TEST_F(StateCodecTest, CommandArgumentsDecodeExactly) {
  auto& p = Make();
  RemoteCallBase* steer = p.NetworkBehaviour::calls()[0];
  RemoteCallBase* data = p.NetworkBehaviour::calls()[2];
  ASSERT_EQ(steer->name(), "CmdSendSteer");
  ASSERT_EQ(data->name(), "CmdSetPlayerData");
  WireWriter w;
  for (float f : {1.0f, 2.0f, 3.0f, 4.0f}) w.WriteFloat(f);
  {
    WireReader r(w.bytes());
    // The result is only tested for success and never run, so no variable of p changes.
    auto run = steer->Decode(r);
    ASSERT_TRUE(run);
  }
  // Decode() itself must insist on using up the input, as the extra-byte case shows; the state
  // readers leave that to the caller's Finish(). Dropping four bytes removes exactly one float,
  // and 1 << 33 is a valid varint that does not fit an int.
  struct Case {
    const char* what;
    RemoteCallBase* call;
    Bytes bytes;
  } bad[] = {
      {"three floats of four", steer, Bytes(w.bytes().begin(), w.bytes().end() - 4)},
      {"a byte too many", steer, [&] { Bytes b = w.bytes(); b.push_back(0); return b; }()},
      {"name without the bike", data, {2, 0, 'a'}},
      {"bike index beyond int", data, [] { WireWriter x; x.WriteString(std::string("a")); x.WriteVarInt(int64_t{1} << 33); return x.bytes(); }()},
  };
  for (auto& c : bad) {
    WireReader r(c.bytes);
    EXPECT_FALSE(c.call->Decode(r)) << c.what;
    EXPECT_FALSE(r.error().empty()) << c.what;
  }
}

TEST(DiscoveryCodecTest, HandshakeHeader) {
  WireWriter w;
  w.WriteInt64(42);
  w.WriteByte(7);
  // The handshake takes the first eight of the nine bytes, and what comes back is only the byte
  // after it.
  auto body = NetworkDiscovery::ReadHeader(w.bytes(), 42);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->size(), 1u);
  EXPECT_FALSE(NetworkDiscovery::ReadHeader(w.bytes(), 43)) << "another handshake";
  // Seven bytes are one fewer than the int64 needs.
  Bytes shortOne(w.bytes().begin(), w.bytes().begin() + 7);
  EXPECT_FALSE(NetworkDiscovery::ReadHeader(shortOne, 42)) << "shorter than the handshake";
}

}  // namespace
