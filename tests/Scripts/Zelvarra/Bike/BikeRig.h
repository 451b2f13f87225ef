#pragma once
// A headless engine with the flat test map loaded and bikes of the bike list on it.
#include <gtest/gtest.h>

#include <string>

#include "Scripts/GameData/GameData.h"
#include "Scripts/GameTypes.h"
#include "Scripts/Garage/Base/GarageData.h"
#include "Scripts/Garage/BikeSpawn.h"
#include "Scripts/InputHUB/InputData.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/SceneManager.h"
#include "tests/support/EngineFixture.h"

namespace zeltest {

class BikeRig : public EngineTest {
 public:
  static constexpr float kStep = 0.02f;

  void SetUp() override {
    Zelvarra::RegisterGameTypes();
    Zelvarra::RegisterGameLoaders(engine);
    auto scene = engine.scenes().LoadSceneNow(MapName());
    ASSERT_TRUE(scene) << scene.error();
    auto garage = engine.assets().Load<Zelvarra::GarageData>("garage/GarageData.json");
    ASSERT_TRUE(garage) << garage.error();
    garageData = garage.value();
    auto gd = engine.assets().Load<Zelvarra::GameData>("data/GameData.json");
    ASSERT_TRUE(gd) << gd.error();
    gameData = gd.value();
    auto in = engine.assets().Load<Zelvarra::InputData>("data/InputData.json");
    ASSERT_TRUE(in) << in.error();
    input = in.value();
    *input = Zelvarra::InputData{};
  }

  /// The scene ridden on.
  virtual std::string MapName() const { return "MAP_TEST"; }

  /// A bike of the list at (x, 0.05, z) heading along +z; its rider is left for the test to start.
  Zelvarra::ZelController* Spawn(size_t index, zel::Vec3 at = {0, 0.05f, 0}, zel::Quat rot = {1, 0, 0, 0},
                                 bool local = true) {
    return SpawnPrefab(garageData->bikes.at(index).prefabGame, at, rot, local);
  }
  /// A bike from its template, through the game's one bike spawn.
  Zelvarra::ZelController* SpawnPrefab(const std::string& prefab, zel::Vec3 at = {0, 0.05f, 0},
                                       zel::Quat rot = {1, 0, 0, 0}, bool local = true) {
    auto made = Zelvarra::SpawnBike(engine, prefab, at, rot, {.local = local, .startRider = false});
    EXPECT_TRUE(made) << made.error();
    return made ? made->moto : nullptr;
  }
  /// One frame of one physics step (for helpers outside the fixture).
  void Frame() { engine.Frame(kStep); }
  /// One frame of one physics step.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Frame(kStep);
  }
  void Ride(float seconds) { Step(static_cast<int>(seconds / kStep + 0.5f)); }
  /// Steps until pred holds (true) or the time runs out (false).
  template <class F>
  bool RideUntil(float seconds, F pred) {
    for (int i = 0; i < static_cast<int>(seconds / kStep); ++i) {
      Step();
      if (pred()) return true;
    }
    return false;
  }
  void Hold(float throttle, float steering = 0, bool wheelie = false) {
    input->throttle = throttle;
    input->steering = steering;
    input->wheelie = wheelie;
  }

  Zelvarra::GarageData* garageData = nullptr;
  Zelvarra::GameData* gameData = nullptr;
  Zelvarra::InputData* input = nullptr;
};

/// Parameter name for the bike list index.
inline std::string BikeName(const ::testing::TestParamInfo<size_t>& info) { return "bike" + std::to_string(info.param); }

}  // namespace zeltest

#include <fstream>
#include <nlohmann/json.hpp>

namespace zeltest {

/// Indices of every bike in the game's bike list (read straight from the file, so the ride
/// tests cover bikes added later without edits).
inline std::vector<size_t> GarageBikeIndices() {
  std::ifstream f(std::string(ZEL_TEST_ASSET_DIR) + "/../../assets/garage/GarageData.json");
  auto j = nlohmann::json::parse(f, nullptr, false);
  std::vector<size_t> out;
  if (j.is_object() && j.contains("bikes") && j["bikes"].is_array())
    for (size_t i = 0; i < j["bikes"].size(); ++i) out.push_back(i);
  if (out.empty()) out.push_back(0);  // a missing list still fails loudly in SetUp
  return out;
}

}  // namespace zeltest

namespace zeltest {

/// The template of every bike of the game's bike list, and the test bike.
inline std::vector<std::string> EveryBikePrefab() {
  std::ifstream f(std::string(ZEL_TEST_ASSET_DIR) + "/../../assets/garage/GarageData.json");
  auto j = nlohmann::json::parse(f, nullptr, false);
  std::vector<std::string> out;
  if (j.is_object() && j.contains("bikes") && j["bikes"].is_array())
    for (const auto& b : j["bikes"])
      if (b.contains("prefabGame") && b["prefabGame"].is_string()) out.push_back(b["prefabGame"]);
  out.push_back("bikes/test_bike.json");
  return out;
}

/// Parameter name for a bike template: its file name without folder or extension.
inline std::string PrefabName(const ::testing::TestParamInfo<std::string>& info) {
  std::string s = info.param;
  s = s.substr(s.find_last_of('/') + 1);
  return s.substr(0, s.find('.'));
}

}  // namespace zeltest
