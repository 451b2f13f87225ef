// A bike ridden straight at 90 km/h along the neighbourhood's start street and the circuit's pit
// straight: the front wheel is never thrown upward by the ground it rolls on. At every kick the
// probe prints what the wheel touched, so a failure names its source.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "Scripts/Zelvarra/Bike/BikeAutopilot.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RaycastHit.h"
#include "tests/Scripts/Zelvarra/Bike/BikeRig.h"
#include "tests/Scripts/Zelvarra/Bike/WheelKickProbe.h"

namespace zeltest {
namespace {

struct Straight {
  const char* map;
  float x, fromZ, toZ;
  float lane;  // half width of the roadway the bike is left to ride in (no steering)
};

class StreetKick : public BikeRig, public ::testing::WithParamInterface<std::tuple<Straight, size_t>> {
 protected:
  std::string MapName() const override { return std::get<0>(GetParam()).map; }
};

TEST_P(StreetKick, FrontWheelIsNotThrownUpAt90) {
  const Straight s = std::get<0>(GetParam());
  zel::RaycastHit hit;
  ASSERT_TRUE(engine.GetSystem<zel::PhysicsWorld>().Raycast({s.x, 60, s.fromZ}, {0, -1, 0}, hit));
  Zelvarra::ZelController* bike = Spawn(std::get<1>(GetParam()), hit.point + zel::Vec3(0, 0.05f, 0));
  ASSERT_NE(bike, nullptr);
  Step();  // the bike starts and settles on its wheels
  auto pilot = Zelvarra::BikeAutopilot::Cruise(90);
  WheelKickProbe probe(engine.GetSystem<zel::PhysicsWorld>(), *bike);
  // Ridden with the throttle only, a bike drifts a few metres over the street: the ride ends
  // where it would reach a kerb, and is judged from 55 km/h on (the slowest bike tops out at 62).
  float fastest = 0, judged = 0;
  for (int i = 0; i < 60 / kStep; ++i) {
    const zel::Vec3 at = bike->fwrb->node()->Position();
    if (at.z > s.toZ || std::abs(at.x) > s.lane) break;
    pilot.Drive(*bike, *input, kStep);
    Step();
    ASSERT_FALSE(bike->crashed) << "at " << at.x << ", " << at.z;
    fastest = std::max(fastest, bike->bikeSpeed);
    const bool atSpeed = bike->bikeSpeed > 55.0f;
    judged += atSpeed ? bike->bikeSpeed / 3.6f * kStep : 0.0f;
    probe.AfterStep(atSpeed);
  }
  std::printf("%s bike %zu: %d kicks, largest %.2f m/s, top %.0f km/h, %.0f m judged\n", s.map,
              std::get<1>(GetParam()), probe.count, probe.largest, fastest, judged);
  EXPECT_GT(fastest, 60.0f) << "never up to speed";
  EXPECT_GT(judged, 80.0f) << "m ridden at speed";
  EXPECT_LT(probe.largest, 0.5f) << probe.count << " kicks";
}

// The start street's roadway is 8 m wide between kerbs 0.24 m wide; the circuit's track is 14 m.
const Straight kStraights[] = {{"MAP0", 2, -185, 185, 3.4f}, {"MAP1", 2, -270, 270, 6.0f}};

INSTANTIATE_TEST_SUITE_P(GarageBikes, StreetKick,
                         ::testing::Combine(::testing::ValuesIn(kStraights), ::testing::ValuesIn(GarageBikeIndices())),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).map) + "_bike" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace zeltest
