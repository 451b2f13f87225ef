// The bikes differ as their classes say: side by side at full throttle on the flat map, the
// 50 cc scooter is the slowest and tops out near 60 km/h, the sport 1000 is first to 100.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/Scripts/Zelvarra/Bike/BikeRig.h"

namespace zeltest {
namespace {

class BikeClasses : public BikeRig {};

TEST_F(BikeClasses, ScooterIsSlowestAndSportBikeFirstTo100) {
  std::vector<Zelvarra::ZelController*> bikes;
  for (size_t i = 0; i < garageData->bikes.size(); ++i) bikes.push_back(Spawn(i, {6.0f * static_cast<float>(i), 0.05f, 0}));
  for (auto* b : bikes) ASSERT_NE(b, nullptr);
  Hold(1);
  std::vector<float> to50(bikes.size(), 1e9f), to100(bikes.size(), 1e9f), top(bikes.size(), 0.0f);
  for (float t = 0.0f; t < 20.0f; t += kStep) {
    Step();
    for (size_t i = 0; i < bikes.size(); ++i) {
      const float v = bikes[i]->bikeSpeed;
      if (v >= 50.0f && to50[i] > t) to50[i] = t;
      if (v >= 100.0f && to100[i] > t) to100[i] = t;
      top[i] = std::max(top[i], v);
      ASSERT_FALSE(bikes[i]->crashed) << garageData->bikes[i].nomeMoto;
    }
  }
  auto index = [&](const std::string& name) {
    for (size_t i = 0; i < bikes.size(); ++i)
      if (garageData->bikes[i].nomeMoto.rfind(name, 0) == 0) return i;
    ADD_FAILURE() << "no bike " << name;
    return size_t{0};
  };
  const size_t scooter = index("Brisa 50"), sport = index("Harpia RR 1000"), cruiser = index("Bisão 1800"),
               light = index("Pardal 125");
  EXPECT_NEAR(top[scooter], 60.0f, 5.0f);
  EXPECT_GT(to100[light], 8.0f);  // 8.5 s: a softer drive upsets the ragdoll wall-crash ride, which rides it
  EXPECT_LT(to100[light], 10.5f);
  EXPECT_NEAR(to100[sport], 3.25f, 0.35f);
  for (size_t i = 0; i < bikes.size(); ++i) {
    const std::string& name = garageData->bikes[i].nomeMoto;
    if (i != scooter) {
      EXPECT_GT(top[i], top[scooter]) << name;
      EXPECT_LT(to50[i], to50[scooter]) << name;
    }
    if (i != sport) EXPECT_GT(to100[i], to100[sport]) << name;
  }
  // The heavy cruiser is slower off the line than the light sporty bikes.
  for (const char* name : {"Cascavel 250X", "Gêmea SM 450", "Harpia RR 1000"})
    EXPECT_GT(to50[cruiser], to50[index(name)]) << name;
}

}  // namespace
}  // namespace zeltest
