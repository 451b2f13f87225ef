// A host on ENet at 127.0.0.1 fed datagrams and messages no game client would send: it refuses
// them, keeps or drops the sender, and never crashes; the honest client goes on playing.
#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <enet/enet.h>

#include "platform/net/UdpSocket.h"
#include "tests/platform/net/NetFixture.h"

using namespace zeltest;
using Bytes = std::vector<uint8_t>;

namespace {

// An ENet peer with ENet's own defaults (32 MiB packets), not our transport.
class RawEnetClient {
 public:
  explicit RawEnetClient(uint16_t port) {
    host_ = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetAddress a{};
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = port;
    peer_ = enet_host_connect(host_, &a, 2, 0);
  }
  ~RawEnetClient() {
    if (host_) enet_host_destroy(host_);
  }
  void Service() {
    ENetEvent e;
    while (enet_host_service(host_, &e, 0) > 0) {
      if (e.type == ENET_EVENT_TYPE_CONNECT) connected = true;
      if (e.type == ENET_EVENT_TYPE_DISCONNECT) disconnected = true;
      if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
    }
  }
  void Send(const Bytes& b, int channel = 0) {
    ENetPacket* p = enet_packet_create(b.data(), b.size(), channel == 0 ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (enet_peer_send(peer_, static_cast<enet_uint8>(channel), p) != 0) enet_packet_destroy(p);
    enet_host_flush(host_);
  }
  bool connected = false, disconnected = false;

 private:
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
};

class EnetEdgeTest : public ::testing::Test {
 protected:
  NetRig rig{Wire::Enet};
  Device* host = nullptr;
  Device* honest = nullptr;
  void SetUp() override {
    host = &rig.StartHost();
    honest = &rig.Join();
  }
  // The honest client's command still reaches the host.
  void ExpectHonestClientPlays(int anim) {
    rig.Local(*honest)->CmdSetAnim(anim);
    uint32_t id = rig.Local(*honest)->netId();
    EXPECT_TRUE(rig.RunUntil([&] { return rig.Player(*host, id)->anim_state.get() == anim; }));
  }
};

TEST_F(EnetEdgeTest, RawDatagramsAreIgnored) {
  zel::UdpSocket raw;
  ASSERT_TRUE(raw.Open(0, false, false));
  zel::Endpoint to{0x7F000001, rig.hostPort};
  // A fragment header claiming 1 GiB for peer 0, sent from another address than that peer's.
  Bytes bigFragment{0x00, 0x00, 0x88, 0x00, 0x00, 0x01, 0, 1, 0, 4, 0, 0, 0, 1, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4};
  std::vector<Bytes> datagrams = {
      {},                            // empty
      {0xFF},                        // one byte
      {0x7F, 0xFF, 0x02},            // a connect command cut short
      Bytes(1400, 0xAB),             // noise of full size
      {0x40, 0x00, 1, 2, 3, 4, 5},   // "compressed" with no compressor
      bigFragment,
  };
  for (int i = 0; i < 200; ++i) {
    Bytes noise(i * 7 % 97);
    for (size_t k = 0; k < noise.size(); ++k) noise[k] = static_cast<uint8_t>(k * 31 + i);
    datagrams.push_back(noise);
  }
  for (auto& d : datagrams) raw.SendTo(to, d);
  rig.Settle();
  EXPECT_EQ(host->manager->Connections().size(), 1u);
  ExpectHonestClientPlays(4);
}

TEST_F(EnetEdgeTest, MalformedMessagesAreRefusedAndTheConnectionKept) {
  RawEnetClient bad(rig.hostPort);
  ASSERT_TRUE(rig.RunUntil([&] { bad.Service(); return bad.connected && host->manager->Connections().size() == 2; }));
  uint32_t honestId = rig.Local(*honest)->netId();
  uint8_t id = static_cast<uint8_t>(honestId);
  uint8_t badOwn = static_cast<uint8_t>(honestId + 1);  // the raw client's own player
  struct Case {
    const char* what;
    Bytes bytes;
    int channel;
  } cases[] = {
      {"empty", {}, 0},
      {"unknown kind", {99, 1}, 0},
      {"net id cut", {4, 250, 1}, 0},
      {"spawn from a client", {1, 9, 0}, 0},
      {"state from a client", {3, id, 0x04, 2}, 0},
      {"command for no object", {4, 200, 0, 1, 2}, 0},
      {"command of no behaviour", {4, badOwn, 9, 1, 2}, 0},
      {"command with no such index", {4, badOwn, 0, 77}, 0},
      {"command on someone else's object", {4, id, 0, 1, 14}, 0},
      {"command arguments cut", {4, badOwn, 0, 0, 0, 0}, 0},
      {"command with a byte too many", {4, badOwn, 0, 1, 4, 0}, 0},
      {"command string not UTF-8", {4, badOwn, 0, 2, 3, 0, 0xFF, 0xFE, 2}, 0},
      {"a call sent to the host", {5, badOwn, 0, 6, 0, 0}, 0},
      {"pose on the reliable channel", {6, badOwn, 1, 0, 0, 0, 0}, 0},
      {"command on the unreliable channel", {4, badOwn, 0, 1, 4}, 1},
      {"pose cut", {6, badOwn, 1, 0, 0}, 1},
  };
  zel::LogCapture log;
  for (auto& c : cases) bad.Send(c.bytes, c.channel);
  ASSERT_TRUE(rig.RunUntil([&] { bad.Service(); return log.Count("Rede: mensagem inválida") >= 12; }));
  rig.Settle();
  bad.Service();
  EXPECT_TRUE(log.Contains("RPC RpcChangeBikeColor called on server."));
  EXPECT_TRUE(log.Contains("Command CmdSetAnim recusado"));
  EXPECT_EQ(rig.Player(*host, honestId)->anim_state.get(), 0) << "nobody but the owner changes its state";
  EXPECT_FALSE(bad.disconnected);
  EXPECT_EQ(host->manager->Connections().size(), 2u);
  ExpectHonestClientPlays(5);
}

TEST_F(EnetEdgeTest, PeerSendingMoreThanTheMessageCapIsDropped) {
  RawEnetClient big(rig.hostPort);
  ASSERT_TRUE(rig.RunUntil([&] { big.Service(); return big.connected && host->manager->Connections().size() == 2; }));
  // A skin-sized message is fine (it is malformed here, so it is only logged).
  big.Send(Bytes(300 * 1024, 4));
  rig.Settle(30);
  big.Service();
  EXPECT_FALSE(big.disconnected);
  // ENet's default would take up to 32 MiB; this host stops at its cap.
  big.Send(Bytes(400 * 1024, 4));
  ASSERT_TRUE(rig.RunUntil([&] { big.Service(); return host->manager->Connections().size() == 1; }));
  EXPECT_TRUE(rig.RunUntil([&] { big.Service(); return big.disconnected; })) << "the peer is told";
  ExpectHonestClientPlays(6);
}

}  // namespace
