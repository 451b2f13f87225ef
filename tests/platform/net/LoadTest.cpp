// Sixteen clients on ENet over 127.0.0.1, each sending its inputs and a numbered command 90
// times a second: no reliable message is lost or arrives out of order, on the host or on any
// client. 10 s by default; ZEL_NET_LOAD_SECONDS=120 for the full two minutes. Frames are paced
// to the wall clock as the game's own loop is, so ENet sees the real rate.
#include <gmock/gmock.h>

#include <cstdlib>
#include <thread>

#include "tests/platform/net/NetFixture.h"

using namespace zeltest;

namespace {

TEST(NetLoadTest, SixteenClientsAt90UpdatesPerSecondLoseNothing) {
  float seconds = 10;
  if (const char* s = std::getenv("ZEL_NET_LOAD_SECONDS")) seconds = std::clamp(static_cast<float>(std::atof(s)), 1.0f, 600.0f);
  NetRig rig(Wire::Enet);
  rig.dt = 1.0f / 90.0f;
  Device& host = rig.StartHost();
  std::vector<Device*> clients;
  for (int i = 0; i < 16; ++i) clients.push_back(&rig.Join());
  ASSERT_EQ(host.manager->Connections().size(), 16u);
  for (auto& d : rig.devices)
    for (uint32_t id : d->manager->ObjectIds()) rig.Player(*d, id)->hooks.clear();

  auto start = std::chrono::steady_clock::now();
  int frames = static_cast<int>(seconds * 90);
  for (int f = 1; f <= frames; ++f) {
    for (Device* c : clients) {
      NetTestPlayer* p = rig.Local(*c);
      p->CmdSendSteer(static_cast<float>(f), 0.5f, 1.0f, 40.0f);
      p->CmdSetAnim(f);
      p->CmdCrashBike(f % 200 < 100);
    }
    rig.Step();
    std::this_thread::sleep_until(start + std::chrono::microseconds(static_cast<long>(f * 1e6 / 90)));
  }
  double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Every command arrives: the host holds each client's last number.
  ASSERT_TRUE(rig.RunUntil([&] {
    for (Device* c : clients)
      if (rig.Player(host, rig.Local(*c)->netId())->anim_state.get() != frames) return false;
    return true;
  })) << "a command was lost";
  rig.Settle();
  // The host saw every number once, in order.
  for (Device* c : clients) {
    NetTestPlayer* onHost = rig.Player(host, rig.Local(*c)->netId());
    int expect = 0;
    for (auto& h : onHost->hooks)
      if (h.var == "anim_state") {
        ASSERT_EQ(h.newValue, std::to_string(expect + 1)) << "command lost or out of order";
        ++expect;
      }
    EXPECT_EQ(expect, frames);
  }
  // Every client's copies only ever move forward and end at the last value.
  for (Device* d : clients)
    for (uint32_t id : d->manager->ObjectIds()) {
      NetTestPlayer* p = rig.Player(*d, id);
      if (id == 1) continue;  // the host's own player sends nothing here
      int last = 0;
      for (auto& h : p->hooks)
        if (h.var == "anim_state") {
          int v = std::stoi(h.newValue);
          ASSERT_GT(v, last) << "change states out of order";
          last = v;
        }
      EXPECT_EQ(last, frames);
    }
  RecordProperty("real_seconds", std::to_string(real));
  std::printf("%d clients, %.0f s of game time at 90 updates/s, %.1f s real\n", 16, seconds, real);
}

}  // namespace
