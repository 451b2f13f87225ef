// What the lobby accepts from outside: typed join addresses, and which versions ride together.
#include <gtest/gtest.h>

#include "Scripts/Multiplayer/LobbyUI.h"
#include "Scripts/Multiplayer/ServerAddress.h"
#include "Scripts/Multiplayer/WireFormat.h"

namespace {

using Zelvarra::ServerAddress;

TEST(ServerAddressTest, TypedAddressesAreAnIpv4LiteralOrAHostNameWithAnOptionalPort) {
  struct Case {
    const char* typed;
    const char* stored;  // nullptr: refused
  };
  const Case cases[] = {
      {"192.168.0.10", "192.168.0.10"},
      {"  10.0.0.2:7777\t", "10.0.0.2:7777"},  // spaces around are dropped
      {"garagem.lan", "garagem.lan"},
      {"Oficina-2:65535", "Oficina-2:65535"},
      {"localhost", "localhost"},
      {"host:7777", "host:7777"},  // a name with a port cannot be taken for "host a room"
      {"host", nullptr},           // stored as "serverip" it would host instead of joining
      {"", nullptr},
      {"   ", nullptr},
      {"300.1.1.1", nullptr},
      {"1.2.3", nullptr},
      {"1.2.3.4.5", nullptr},
      {"010.0.0.1", nullptr},  // octal to some resolvers
      {"0.0.0.0", nullptr},    // no machine
      {"224.0.0.1", nullptr},  // multicast
      {"255.255.255.255", nullptr},
      {"10.0.0.1:", nullptr},
      {"10.0.0.1:0", nullptr},
      {"10.0.0.1:65536", nullptr},
      {"10.0.0.1:-1", nullptr},
      {"10.0.0.1:7777:1", nullptr},
      {"::1", nullptr},
      {"a..b", nullptr},
      {"-garagem.lan", nullptr},
      {"garagem-.lan", nullptr},
      {"garagem.lan.", nullptr},
      {"casa 2", nullptr},
      {"garagem.123", nullptr},  // a name never ends in digits alone
      {"http://10.0.0.1", nullptr},
      {"10.0.0.1/24", nullptr},
      {"motoclube_sul", nullptr},
      {"café.lan", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    auto a = ServerAddress::Parse(c.typed);
    if (!c.stored) {
      EXPECT_FALSE(a);
      continue;
    }
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(a->Text(), c.stored);
  }
  // Length limits of names: a 63-character label and a 253-character name pass, one more does not.
  const std::string label63(63, 'a');
  EXPECT_TRUE(ServerAddress::Parse(label63 + ".lan"));
  EXPECT_FALSE(ServerAddress::Parse(label63 + "a.lan"));
  std::string name253 = label63 + "." + label63 + "." + label63 + "." + std::string(61, 'b');
  ASSERT_EQ(name253.size(), 253u);
  EXPECT_TRUE(ServerAddress::Parse(name253));
  EXPECT_FALSE(ServerAddress::Parse(name253 + "b"));
}

TEST(WireFormatTest, TheFirstTwoNumbersOfTheVersionNameTheWireFormat) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"0.1.0", "0.1.0", true},
      {"0.1.0", "0.1.7", true},  // patch releases keep the wire
      {"0.1.0", "0.1", true},
      {"0.1.0-beta", "0.1.2+build5", true},
      {"0.01.0", "0.1.0", true},  // one number, however written
      {"0.1.0", "0.2.0", false},
      {"0.1.0", "1.1.0", false},
      {"0.10.0", "0.1.0", false},
      {"0.1x", "0.1.0", false},  // unreadable: matches nothing, itself included
      {"0.1x", "0.1x", false},
      {"", "", false},
      {"beta", "beta", false},
      {"1", "1", false},
      {"12345678901.1.0", "12345678901.1.0", false},  // longer numbers than any release
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(Zelvarra::WireFormat::Same(c.a, c.b), c.same);
    EXPECT_EQ(Zelvarra::WireFormat::Same(c.b, c.a), c.same);
  }
}

TEST(LobbyTextTest, PeerTextsAreCutToTheRowOnCharacterBoundaries) {
  using Zelvarra::LobbyUI;
  EXPECT_EQ(LobbyUI::ForDisplay("Ana", 22), "Ana");
  EXPECT_EQ(LobbyUI::ForDisplay(std::string(22, 'x'), 22), std::string(22, 'x'));
  EXPECT_EQ(LobbyUI::ForDisplay(std::string(23, 'x'), 22), std::string(21, 'x') + "...");
  // Two-byte characters are never split. Three dots: the interface font has no ellipsis.
  std::string wide;
  for (int i = 0; i < 30; ++i) wide += "é";
  std::string expect;
  for (int i = 0; i < 21; ++i) expect += "é";
  EXPECT_EQ(LobbyUI::ForDisplay(wide, 22), expect + "...");
}

}  // namespace
