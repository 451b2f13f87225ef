// Transform synchronisation on the unreliable channel: a remote bike moves smoothly at 60 fps
// through loss, duplication and reordering.
#include <gmock/gmock.h>

#include <cmath>

#include "tests/platform/net/NetFixture.h"

using namespace zeltest;

namespace {

struct Track {
  std::vector<float> steps;  // distance moved per frame on the watching device, m
  float minTrail = 1e9, maxTrail = -1e9;  // how far the copy is behind the owner's pose of now, m
};

// The owner (a client) rides at 12 m/s along x; a second client watches its copy for `seconds`.
Track Ride(zel::MemoryLinkSettings link, float seconds, int seed, bool turnTargetMidway = false) {
  NetRig rig(Wire::Memory);
  rig.network = zel::MemoryNetwork(static_cast<uint32_t>(seed));
  rig.StartHost();
  Device& owner = rig.Join();
  Device& watcher = rig.Join();
  rig.network.link = link;
  uint32_t id = rig.Local(owner)->netId();
  zel::Node* body = owner.manager->FindObject(id)->Find("Body");
  auto* ownerSync = owner.manager->FindObject(id)->GetComponent<zel::NetworkTransform>();
  ownerSync->SetTarget(body);
  zel::Node* copyBody = watcher.manager->FindObject(id)->Find("Body");
  auto* copySync = watcher.manager->FindObject(id)->GetComponent<zel::NetworkTransform>();
  copySync->SetTarget(copyBody);
  const float speed = 12.0f;
  Track t;
  float prev = NAN;
  int frames = static_cast<int>(seconds * 60);
  for (int i = 0; i < frames; ++i) {
    float now = owner.engine->time.unscaledTime;
    body->SetPosition({speed * now, 0, 0});
    rig.Step();
    float x = copyBody->Position().x;
    if (i > 60) {  // after the first second: the buffer has filled
      t.steps.push_back(x - prev);
      float trail = speed * watcher.engine->time.unscaledTime - x;
      t.minTrail = std::min(t.minTrail, trail);
      t.maxTrail = std::max(t.maxTrail, trail);
    }
    prev = x;
  }
  return t;
}

TEST(TransformSyncTest, RemoteCopyMovesSmoothlyAt60FpsThroughLanLoss) {
  struct Case {
    const char* what;
    zel::MemoryLinkSettings link;
  } cases[] = {
      {"clean LAN, 2 ms", {0, 0, 0, 0.002}},
      {"2 % loss", {0.02f, 0, 0, 0.002}},
      {"2 % loss, 5 % duplicated, 5 % late by 20 ms", {0.02f, 0.05f, 0.05f, 0.002, 0.02}},
      {"10 % loss (worse than a LAN)", {0.10f, 0, 0, 0.002}},
  };
  for (auto& c : cases) {
    Track t = Ride(c.link, 20, 7);
    ASSERT_FALSE(t.steps.empty());
    const float ideal = 12.0f / 60.0f;
    float worst = 0;
    for (float s : t.steps) worst = std::max(worst, std::fabs(s - ideal));
    // Every frame moves the bike by its 20 cm give or take 2 cm: no stall, no jump.
    EXPECT_LT(worst, 0.02f) << c.what;
    // It trails by the buffer delay plus the trip through the host (two frames), steadily.
    EXPECT_GT(t.minTrail, 12.0f * 0.1f) << c.what;
    EXPECT_LT(t.maxTrail, 12.0f * (0.1f + 3.0f / 60.0f)) << c.what;
    EXPECT_LT(t.maxTrail - t.minTrail, 0.05f) << c.what;
  }
}

TEST(TransformSyncTest, ExtrapolatesBrieflyOverAnOutageThenHolds) {
  NetRig rig(Wire::Memory);
  rig.StartHost();
  Device& owner = rig.Join();
  Device& watcher = rig.Join();
  uint32_t id = rig.Local(owner)->netId();
  zel::Node* ownerNode = owner.manager->FindObject(id);
  zel::Node* copy = watcher.manager->FindObject(id);
  auto* sync = copy->GetComponent<zel::NetworkTransform>();
  for (int i = 0; i < 120; ++i) {
    ownerNode->SetPosition({6.0f * owner.engine->time.unscaledTime, 0, 0});
    rig.Step();
  }
  float lastSent = ownerNode->Position().x;
  // Everything unreliable is lost from now on.
  rig.network.link.dropRate = 1.0f;
  for (int i = 0; i < 120; ++i) {
    ownerNode->SetPosition({6.0f * owner.engine->time.unscaledTime, 0, 0});
    rig.Step();
  }
  float held = copy->Position().x;
  // It goes on past the last pose received (at most one send interval before the last sent)
  // for extrapolationLimit at 6 m/s, then stops.
  EXPECT_GT(held, lastSent + 6.0f * sync->extrapolationLimit - 6.0f / 30.0f - 0.05f);
  EXPECT_LT(held, lastSent + 6.0f * sync->extrapolationLimit + 0.05f);
  rig.Steps(30);
  EXPECT_FLOAT_EQ(copy->Position().x, held) << "holds after the extrapolation limit";
}

TEST(TransformSyncTest, BadPosesAreRefusedAndOnlyTheOwnerMovesItsObject) {
  NetRig rig(Wire::Memory);
  Device& host = rig.StartHost();
  Device& a = rig.Join();
  Device& b = rig.Join();
  uint32_t aId = rig.Local(a)->netId();
  auto* copy = host.manager->FindObject(aId)->GetComponent<zel::NetworkTransform>();
  size_t buffered = copy->Buffered();
  struct Case {
    const char* what;
    std::vector<float> floats;
  } cases[] = {
      {"not a unit quaternion", {1, 0, 0, 0, 2, 0, 0, 0}},
      {"NaN position", {1, NAN, 0, 0, 1, 0, 0, 0}},
      {"infinite time", {INFINITY, 0, 0, 0, 1, 0, 0, 0}},
      {"a float short", {1, 0, 0, 0, 1, 0, 0}},
  };
  for (auto& c : cases) {
    zel::WireWriter w;
    for (float f : c.floats) w.WriteFloat(f);
    zel::WireReader r(w.bytes());
    EXPECT_FALSE(copy->ReadUnreliable(r)) << c.what;
  }
  EXPECT_EQ(copy->Buffered(), buffered);
  // b's pose for a's object: the host ignores it (b does not own it).
  zel::Node* bView = b.manager->FindObject(aId);
  bView->SetPosition({50, 0, 0});
  auto* bSync = bView->GetComponent<zel::NetworkTransform>();
  b.manager->SendUnreliable(*bSync, [] { zel::WireWriter w; for (float f : {9.0f, 50.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f}) w.WriteFloat(f); return w; }());
  rig.Steps(10);
  EXPECT_LT(host.manager->FindObject(aId)->Position().x, 1.0f);
}

}  // namespace
