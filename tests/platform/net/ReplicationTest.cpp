// Replication semantics, the same scenarios on the in-memory transport and on ENet over 127.0.0.1.
#include <gmock/gmock.h>

#include "tests/platform/net/NetFixture.h"

using namespace zeltest;
using ::testing::ElementsAre;

namespace {

class ReplicationTest : public ::testing::TestWithParam<Wire> {
 protected:
  NetRig rig{GetParam()};
};

// Ids of the host's player (spawned first) and the first client's.
constexpr uint32_t kHostPlayer = 1, kFirstClient = 2;

TEST_P(ReplicationTest, EveryDeviceHoldsOnePlayerPerConnectionOwnedByIt) {
  Device& host = rig.StartHost();
  Device& a = rig.Join();
  Device& b = rig.Join();
  for (Device* d : {&host, &a, &b}) {
    ASSERT_EQ(d->manager->ObjectIds().size(), 3u);
    int local = 0;
    for (uint32_t id : d->manager->ObjectIds()) local += rig.Player(*d, id)->isLocalPlayer() ? 1 : 0;
    EXPECT_EQ(local, 1) << "exactly one local player per device";
  }
  EXPECT_EQ(rig.Local(host)->netId(), kHostPlayer);
  EXPECT_EQ(rig.Local(a)->netId(), kFirstClient);
  EXPECT_NE(rig.Local(b)->netId(), rig.Local(a)->netId());
  EXPECT_TRUE(rig.Local(host)->isServer());
  EXPECT_FALSE(rig.Local(a)->isServer());
  // On the host every object knows its owner's connection.
  EXPECT_EQ(rig.Player(host, kHostPlayer)->connectionToClient(), zel::NetworkBehaviour::kLocalConnection);
  EXPECT_NE(rig.Player(host, kFirstClient)->connectionToClient(), zel::NetworkBehaviour::kLocalConnection);
}

TEST_P(ReplicationTest, CommandChangesStateOnHostAtOnceAndOnEveryClientInFieldOrder) {
  Device& host = rig.StartHost();
  Device& a = rig.Join();
  Device& b = rig.Join();
  NetTestPlayer* mine = rig.Local(a);
  uint32_t id = mine->netId();
  // The first state ran the array's handler (a new array); only what follows is checked.
  EXPECT_THAT(rig.Player(b, id)->HookLines(), ElementsAre("iptdata [0,0,0,0,]->[0,0,0,0,]"));
  for (Device* d : {&host, &a, &b}) rig.Player(*d, id)->hooks.clear();
  mine->CmdSetPlayerData(std::string("Ana"), 3);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.Player(b, id)->bike_index.get() == 3; }));
  rig.Settle();
  // Host: handlers ran when the command assigned, in assignment order.
  EXPECT_THAT(rig.Player(host, id)->HookLines(), ElementsAre("player_name absent->'Ana'", "bike_index -1->3"));
  // The owner and a third device get the change state; handlers run in field order.
  for (Device* d : {&a, &b})
    EXPECT_THAT(rig.Player(*d, id)->HookLines(), ElementsAre("player_name absent->'Ana'", "bike_index -1->3"));
}

TEST_P(ReplicationTest, UnchangedValuesRunNoHandlerButEveryArrayAssignmentDoes) {
  Device& host = rig.StartHost();
  Device& a = rig.Join();
  NetTestPlayer* mine = rig.Local(a);
  uint32_t id = mine->netId();
  mine->CmdSetAnim(2);
  mine->CmdSendSteer(1, 2, 3, 4);
  ASSERT_TRUE(rig.RunUntil([&] { return mine->anim_state.get() == 2 && (*mine->iptdata.get())[3] == 4; }));
  mine->hooks.clear();
  rig.Player(host, id)->hooks.clear();
  // The same values again: the int is unchanged, the array is a new array.
  mine->CmdSetAnim(2);
  mine->CmdSendSteer(1, 2, 3, 4);
  mine->CmdSetPlayerData(std::string(), -1);  // empty name differs from absent
  ASSERT_TRUE(rig.RunUntil([&] { return mine->player_name.get().has_value(); }));
  rig.Settle();
  EXPECT_THAT(rig.Player(host, id)->HookLines(),
              ElementsAre("iptdata [1,2,3,4,]->[1,2,3,4,]", "player_name absent->''"));
  EXPECT_THAT(mine->HookLines(), ElementsAre("iptdata [1,2,3,4,]->[1,2,3,4,]", "player_name absent->''"));
}

TEST_P(ReplicationTest, CommandsOnlyFromTheOwnerAndOnlyToTheHost) {
  Device& host = rig.StartHost();
  Device& a = rig.Join();
  Device& b = rig.Join();
  uint32_t aId = rig.Local(a)->netId();
  zel::LogCapture log;
  // b calls a command on a's object: refused where it is called.
  rig.Player(b, aId)->CmdSetAnim(7);
  // The host calls a command on a client's object: refused too.
  rig.Player(host, aId)->CmdSetAnim(6);
  rig.Settle();
  EXPECT_EQ(rig.Player(host, aId)->anim_state.get(), 0);
  EXPECT_EQ(rig.Player(a, aId)->anim_state.get(), 0);
  EXPECT_EQ(log.Count("Command CmdSetAnim recusado"), 2);
  // The host's own player: its command runs on the host at once.
  rig.Local(host)->CmdSetAnim(5);
  EXPECT_EQ(rig.Local(host)->anim_state.get(), 5);
}

TEST_P(ReplicationTest, CallsReachEveryClientButTheOwner) {
  Device& host = rig.StartHost();
  Device& a = rig.Join();
  Device& b = rig.Join();
  uint32_t aId = rig.Local(a)->netId();
  rig.Local(a)->CmdSetColorData(std::string("{\"c\":1}"));
  ASSERT_TRUE(rig.RunUntil([&] { return !rig.Player(b, aId)->rpcs.empty(); }));
  rig.Settle();
  EXPECT_THAT(rig.Player(b, aId)->rpcs, ElementsAre("RpcChangeBikeColor '{\"c\":1}'"));
  EXPECT_THAT(rig.Player(host, aId)->rpcs, ElementsAre("RpcChangeBikeColor '{\"c\":1}'")) << "the host is a client too";
  EXPECT_TRUE(rig.Player(a, aId)->rpcs.empty()) << "the owner is left out";
  // The host's own player's call skips the host and reaches both clients.
  rig.Local(host)->CmdSetColorData(NetString());
  ASSERT_TRUE(rig.RunUntil([&] { return !rig.Player(a, kHostPlayer)->rpcs.empty() && !rig.Player(b, kHostPlayer)->rpcs.empty(); }));
  EXPECT_TRUE(rig.Local(host)->rpcs.empty());
  EXPECT_THAT(rig.Player(a, kHostPlayer)->rpcs, ElementsAre("RpcChangeBikeColor absent"));
}

TEST_P(ReplicationTest, LateJoinerGetsFullStateWithHandlersInFieldOrder) {
  Device& host = rig.StartHost();
  Device& a = rig.Join();
  NetTestPlayer* mine = rig.Local(a);
  uint32_t aId = mine->netId();
  std::vector<uint8_t> skin(300 * 1024);
  for (size_t i = 0; i < skin.size(); ++i) skin[i] = static_cast<uint8_t>(i * 7);
  mine->CmdSetPlayerData(std::string("Bia"), 4);
  mine->CmdSetColorData(std::string("{}"));
  mine->CmdSendSkin(skin);
  mine->CmdCrashBike(true);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.Player(host, aId)->bike_crashed.get(); }));
  Device& late = rig.Join();
  NetTestPlayer* copy = rig.Player(late, aId);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(*copy->serverSkinData.get(), skin) << "a 300 KiB skin travels in the full state";
  EXPECT_THAT(copy->HookLines(),
              ElementsAre("iptdata [0,0,0,0,]->[0,0,0,0,]", "player_name absent->'Bia'", "bike_crashed false->true",
                          "bike_index -1->4", "bike_colors absent->'{}'", "serverSkinData absent->307200 bytes"));
  EXPECT_TRUE(copy->rpcs.empty()) << "calls reach only those connected when they were sent";
  EXPECT_FALSE(copy->isLocalPlayer());
}

TEST_P(ReplicationTest, LeavingPlayerIsRemovedEverywhereAndStoppingHostEndsClients) {
  Device& host = rig.StartHost();
  Device& a = rig.Join();
  Device& b = rig.Join();
  uint32_t aId = rig.Local(a)->netId();
  a.manager->StopClient();
  ASSERT_TRUE(rig.RunUntil([&] { return !b.manager->FindObject(aId) && !host.manager->FindObject(aId); }));
  EXPECT_TRUE(a.manager->ObjectIds().empty());
  host.manager->StopHost();
  ASSERT_TRUE(rig.RunUntil([&] { return b.manager->mode() == zel::NetworkManager::Mode::Offline; }));
  EXPECT_EQ(b.disconnects, 1);
  EXPECT_TRUE(b.manager->ObjectIds().empty());
}

INSTANTIATE_TEST_SUITE_P(Wires, ReplicationTest, ::testing::Values(Wire::Memory, Wire::Enet), WireName);

// The in-memory transport alone: a host that vanishes without a word.
TEST(ReplicationTimeoutTest, ClientWhoseHostVanishesStopsWithinTheTimeout) {
  NetRig rig(Wire::Memory);
  rig.StartHost();
  Device& a = rig.Join();
  a.manager->timeout = 2.0f;  // read at the next start only: the link keeps the 5 s default
  auto* t = dynamic_cast<zel::MemoryTransport*>(rig.devices[0]->manager->transport());
  ASSERT_NE(t, nullptr);
  t->Vanish();
  double start = rig.network.now;
  ASSERT_TRUE(rig.RunUntil([&] { return a.manager->mode() == zel::NetworkManager::Mode::Offline; }));
  EXPECT_NEAR(rig.network.now - start, 5.0, 0.1);
  EXPECT_TRUE(a.manager->ObjectIds().empty());
}

TEST(ReplicationTimeoutTest, InvalidAddressOrPortIsRefusedAtStart) {
  NetRig rig(Wire::Enet);
  Device& d = rig.Add();
  struct Case {
    const char* address;
    int port;
  } cases[] = {
      {"not an address", 7777},  // names are not looked up
      {"127.0.0.1", 0},          // no port
      {"127.0.0.1", 70000},      // beyond 16 bits
      {"", 7777},
  };
  for (auto& c : cases) {
    d.manager->networkAddress = c.address;
    d.manager->networkPort = c.port;
    EXPECT_FALSE(d.manager->StartClient()) << c.address << ":" << c.port;
    EXPECT_EQ(d.manager->mode(), zel::NetworkManager::Mode::Offline);
  }
}

}  // namespace

namespace {

// A host that spawns more players than it has connections cannot make a client hold them.
TEST(ReplicationTimeoutTest, ClientRefusesMorePlayersThanConnections) {
  NetRig rig(Wire::Memory);
  Device& host = rig.StartHost();
  Device& a = rig.Join();
  auto* t = dynamic_cast<zel::MemoryTransport*>(a.manager->transport());
  zel::WireWriter state;
  rig.Local(host)->WriteFullState(state);
  zel::LogCapture log;
  for (uint32_t id = 100; id < 140; ++id) {
    zel::WireWriter w;
    w.WriteByte(static_cast<uint8_t>(zel::NetMessage::Spawn));
    w.WriteVarUInt(id);
    w.WriteBool(false);
    w.WriteRaw(state.bytes());
    t->Deliver(rig.network.now, {zel::TransportEvent::Kind::Data, 1, zel::Channel::Reliable, w.bytes()});
  }
  rig.Steps(2);
  EXPECT_EQ(a.manager->ObjectIds().size(), static_cast<size_t>(a.manager->maxConnections) + 1);
  EXPECT_GT(log.Count("more players than connections"), 0);
}

}  // namespace
