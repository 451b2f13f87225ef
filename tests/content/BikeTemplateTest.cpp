// Every bike of the bike list: its template loads and carries everything the controller relies
// on without checking (references, joints, wheel renderers, gears, wheelie angles).
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "Scripts/GameTypes.h"
#include "platform/anim/AnimTypes.h"
#include "platform/audio/AudioTypes.h"
#include "Scripts/Garage/Base/GarageData.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Node.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "tests/support/EngineFixture.h"

namespace zeltest {
namespace {

// Bikes carry the rider, sound and effects: every module's types.
void RegisterAll() {
  Zelvarra::RegisterGameTypes();
  zel::RegisterAnimTypes();
  zel::RegisterAudioTypes();
}

using Zelvarra::ZelController;

// GoogleTest needs the parameter values before a fixture or its engine exists, so the list is read
// here straight from the JSON file. A list of 12 bikes gives the indices 0 to 11.
std::vector<size_t> ListIndices() {
  std::ifstream f(std::string(ZEL_ASSET_DIR) + "/garage/GarageData.json");
  // With exceptions turned off, a missing or malformed file gives a discarded value. That is no
  // object, so the function goes on to the fallback index 0.
  auto j = nlohmann::json::parse(f, nullptr, false);
  std::vector<size_t> out;
  if (j.is_object() && j.contains("bikes"))
    for (size_t i = 0; i < j["bikes"].size(); ++i) out.push_back(i);
  if (out.empty()) out.push_back(0);  // a missing list still fails in the test
  return out;
}

// Loads the bike list through the engine's loaders for each test. The types are registered first,
// because the templates instantiated later name them.
class GarageContent : public EngineTest {
 protected:
  void SetUp() override {
    RegisterAll();
    Zelvarra::RegisterGameLoaders(engine);
    auto g = engine.assets().Load<Zelvarra::GarageData>("garage/GarageData.json");
    // A fatal failure in SetUp keeps the test body from running, so the tests use `garage` without
    // a null check.
    ASSERT_TRUE(g) << g.error();
    garage = g.value();
  }
  Zelvarra::GarageData* garage = nullptr;
};

TEST_F(GarageContent, ListHasADozenNamedBikesWithChallengeAndRewardSlotsAndAFewAdvertBikes) {
  // Twelve entries make the indices 0 to 11 valid, which covers bikes 9 and 10, the ones the twin
  // challenge test stores and expects. Being fatal, it also guards bikes[0] below.
  ASSERT_GE(garage->bikes.size(), 12u);
  // Sets drop duplicates, so a set as large as the list proves that the values are all different.
  std::set<std::string> names, templates;
  int adverts = 0;
  for (auto& b : garage->bikes) {
    EXPECT_FALSE(b.nomeMoto.empty());
    names.insert(b.nomeMoto);
    templates.insert(b.prefabGame);
    adverts += b.mostrarAd ? 1 : 0;
  }
  EXPECT_EQ(names.size(), garage->bikes.size()) << "two bikes share a name";
  EXPECT_EQ(templates.size(), garage->bikes.size()) << "two entries share a template";
  EXPECT_FALSE(garage->bikes[0].mostrarAd) << "the first bike must be free";
  EXPECT_GE(adverts, 2);
  // Integer division makes this strict: of 12 bikes at most 5 may carry an advert, and of 13 also
  // at most 5.
  EXPECT_LT(adverts, static_cast<int>(garage->bikes.size()) / 2);
}

TEST_F(GarageContent, BikesDifferInTopSpeedGearsAndWeight) {
  // The start values lie outside the expected speeds, so the first bike replaces both.
  float lo = 1e9f, hi = 0;
  std::set<int> gearCounts;
  std::set<float> masses;
  for (auto& b : garage->bikes) {
    auto n = engine.Instantiate(b.prefabGame, nullptr);
    ASSERT_TRUE(n) << n.error();
    auto* c = n.value()->GetComponent<ZelController>();
    ASSERT_NE(c, nullptr) << b.prefabGame;
    lo = std::min(lo, c->maxspeed);
    hi = std::max(hi, c->maxspeed);
    gearCounts.insert(c->gearcount);
    masses.insert(n.value()->GetComponent<zel::RigidBody>()->mass);
    // The figures have been copied out by now, and removing the bike at once keeps the scene from
    // filling up with one bike per list entry.
    engine.DestroyImmediate(n.value());
  }
  EXPECT_LE(lo, 100.0f);
  EXPECT_GE(hi, 220.0f);
  EXPECT_GE(gearCounts.size(), 3u);
  // Two repeats are tolerated. With 12 bikes, 10 different masses are enough: three bikes may
  // share one mass, but four sharing it leave 9 and fail.
  EXPECT_GE(masses.size(), garage->bikes.size() - 2);
}

class BikeTemplate : public GarageContent, public ::testing::WithParamInterface<size_t> {};

TEST_P(BikeTemplate, CarriesEverythingTheControllerRelies) {
  // The index comes from the raw JSON or its fallback, so it is checked against the loaded list
  // before use.
  ASSERT_LT(GetParam(), garage->bikes.size());
  const auto& entry = garage->bikes[GetParam()];
  auto made = engine.Instantiate(entry.prefabGame, nullptr);
  ASSERT_TRUE(made) << made.error();
  zel::Node* root = made.value();
  auto* c = root->GetComponent<ZelController>();
  ASSERT_NE(c, nullptr);
  EXPECT_NE(root->GetComponent<zel::RigidBody>(), nullptr) << "main body on the root";

  // The first entry spells out std::pair, which fixes the type for the braced ones after it.
  // EXPECT rather than ASSERT lets one run name every missing reference.
  for (auto [name, ref] : {std::pair{"tfw", c->tfw}, {"trw", c->trw}, {"tchassis", c->tchassis},
                           {"fwmesh", c->fwmesh}, {"handlemesh", c->handlemesh}, {"pivothandle", c->pivothandle},
                           {"ragbikecol", c->ragbikecol}})
    EXPECT_NE(ref, nullptr) << name;
  EXPECT_NE(c->gamedata, nullptr);
  EXPECT_NE(c->inputdata, nullptr);
  ASSERT_FALSE(c->normalCol.empty());
  for (auto* col : c->normalCol) EXPECT_NE(col, nullptr);
  // These three are dereferenced below, so here a null must end the test.
  ASSERT_TRUE(c->tfw && c->trw && c->fwmesh);
  EXPECT_TRUE(c->tfw->IsChildOf(root) && c->trw->IsChildOf(root)) << "wheels must move with the root";

  for (zel::Node* wheel : {c->tfw, c->trw}) {
    SCOPED_TRACE(wheel->name);
    EXPECT_NE(wheel->GetComponent<zel::RigidBody>(), nullptr);
    auto* sphere = wheel->GetComponent<zel::SphereCollider>();
    ASSERT_NE(sphere, nullptr);
    EXPECT_GT(sphere->radius, 0.2f);
    auto* joint = wheel->GetComponent<zel::HingeJoint>();
    ASSERT_NE(joint, nullptr);
    ASSERT_NE(joint->connectedBody, nullptr);
    // A joint tied to its own wheel's body would not hold the wheel to the bike.
    EXPECT_NE(joint->connectedBody, wheel->GetComponent<zel::RigidBody>());
    // The wheel rests on the ground plane the root stands on.
    EXPECT_NEAR(wheel->LocalPosition().y, sphere->radius, 0.02f);
  }
  // Child order matters: the rear mesh is found by position, the front one through the fwmesh
  // reference.
  ASSERT_GE(c->trw->ChildCount(), 1u) << "the rear wheel mesh is the first child of the rear wheel";
  auto* rearMesh = c->trw->Child(0)->GetComponent<zel::MeshRenderer>();
  auto* frontMesh = c->fwmesh->GetComponent<zel::MeshRenderer>();
  ASSERT_NE(rearMesh, nullptr);
  ASSERT_NE(frontMesh, nullptr);
  // The visible wheel matches the collider within a few centimetres (remote wheel spin uses it).
  EXPECT_NEAR(frontMesh->LocalBounds().Extents().y, c->tfw->GetComponent<zel::SphereCollider>()->radius, 0.03f);
  EXPECT_NEAR(rearMesh->LocalBounds().Extents().y, c->trw->GetComponent<zel::SphereCollider>()->radius, 0.03f);

  // Tighter than the loader, which accepts 1 to 8 gears: a bike with 8 loads but fails here.
  EXPECT_GE(c->gearcount, 4);
  EXPECT_LE(c->gearcount, 7) << "the gear labels stop at 7";
  // The angles must rise in order, 50 < scrapeAngle < fallAngle < 90. For example, 65 and 80 pass,
  // while 80 and 65 fail.
  EXPECT_GT(c->scrapeAngle, 50.0f);
  EXPECT_LT(c->scrapeAngle, c->fallAngle);
  EXPECT_LT(c->fallAngle, 90.0f);
  EXPECT_GT(c->maxspeed, 0.0f);
  // The loader lets a torque of 0 through, so only this check catches it.
  EXPECT_GT(c->torque, 0.0f);
  EXPECT_GT(c->reverseSpeed, 0.0f);
  // acelcv must be positive for forward and reverse input alike, whereas leanCurve must change
  // sign with its input.
  EXPECT_GT(c->acelcv.Evaluate(0.5f), 0.0f);
  EXPECT_GT(c->acelcv.Evaluate(-1.0f), 0.0f) << "reverse needs a push";
  EXPECT_GT(c->leanCurve.Evaluate(1.0f), 0.0f) << "a right turn must lean right";
  EXPECT_LT(c->leanCurve.Evaluate(-1.0f), 0.0f);
  EXPECT_GT(c->steerAngle.Evaluate(0.0f), c->steerAngle.Evaluate(30.0f)) << "less lock at speed";

  // Both nodes are looked up by their literal names, so renaming one in a template fails here.
  EXPECT_NE(root->Find("PlayerZel"), nullptr);
  EXPECT_NE(root->Find("Extras"), nullptr);
  // Checked again because the loop above only records a null and carries on.
  ASSERT_NE(c->ragbikecol, nullptr);
  EXPECT_FALSE(c->ragbikecol->ActiveSelf()) << "crash colliders start off";
}

// GoogleTest allows only letters, digits and underscores in these suffixes and wants them unique,
// so the index is used instead of the bike's name, e.g. bike3.
std::string BikeName(const ::testing::TestParamInfo<size_t>& info) { return "bike" + std::to_string(info.param); }
INSTANTIATE_TEST_SUITE_P(GarageBikes, BikeTemplate, ::testing::ValuesIn(ListIndices()), BikeName);

}  // namespace
}  // namespace zeltest
