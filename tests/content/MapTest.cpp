// The ride maps: respawn points on the ground and clear of obstacles, directions along the
// streets, the ground on layers the bike's probes see; and the authoring tool FindDir.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Scripts/GameData/GameData.h"
#include "Scripts/GameTypes.h"
#include "platform/anim/AnimTypes.h"
#include "platform/audio/AudioTypes.h"
#include "Scripts/Garage/Base/GarageData.h"
#include "Scripts/Mapas/TerrainSurface.h"
#include "Scripts/Respawn/RespawnData.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "Scripts/Configuracao/VegetationApply.h"
#include "tests/support/EngineFixture.h"

namespace zeltest {
namespace {

// Bikes carry the rider, sound and effects: every module's types.
void RegisterAll() {
  Zelvarra::RegisterGameTypes();
  zel::RegisterAnimTypes();
  zel::RegisterAudioTypes();
}

using Zelvarra::RespawnData;
using Zelvarra::ZelController;

class MapContent : public EngineTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    RegisterAll();
    Zelvarra::RegisterGameLoaders(engine);
    auto s = engine.scenes().LoadSceneNow(GetParam());
    ASSERT_TRUE(s) << s.error();
    scene = s.value();
    for (zel::Node* r : scene->RootNodes())
      if (auto* d = r->GetComponentInChildren<RespawnData>()) respawns = d;
    ASSERT_NE(respawns, nullptr) << "no RespawnData in " << GetParam();
    world = &engine.GetSystem<zel::PhysicsWorld>();
    world->SyncTransforms();
  }
  zel::Scene* scene = nullptr;
  RespawnData* respawns = nullptr;
  zel::PhysicsWorld* world = nullptr;
};

TEST_P(MapContent, RespawnPointsHaveOneDirectionEachAndStandOnGround) {
  const auto& pts = respawns->respawnPoints;
  ASSERT_FALSE(pts.empty());
  EXPECT_EQ(respawns->respawDir.size(), pts.size());
  EXPECT_GE(pts.size(), GetParam() == "MAP0" ? 10u : 6u);
  for (size_t i = 0; i < pts.size(); ++i) {
    SCOPED_TRACE("respawn " + std::to_string(i));
    zel::RaycastHit hit;
    ASSERT_TRUE(world->Raycast(pts[i], {0, -1, 0}, hit, 2.0f, ZelController::kProbeLayers)) << "no ground below";
    EXPECT_LT(hit.distance, 0.5f) << "dropped from too high";
    EXPECT_GT(hit.normal.y, 0.95f) << "a respawn point on a steep slope";
    // Nothing overhead: the point is not inside a building or a wall.
    EXPECT_FALSE(world->Raycast(pts[i] + zel::Vec3(0, 0.2f, 0), {0, 1, 0}, 30.0f));
    // Upright, heading horizontal.
    const zel::Vec3 up = respawns->respawDir[i] * zel::kUp;
    EXPECT_GT(up.y, 0.999f);
  }
}

TEST_P(MapContent, EveryRespawnLooksDownAClearRoad) {
  // The bike ridden off a respawn point meets no obstacle in its first 25 m.
  for (size_t i = 0; i < respawns->respawnPoints.size(); ++i) {
    SCOPED_TRACE("respawn " + std::to_string(i));
    const zel::Vec3 fwd = respawns->respawDir[i] * zel::kForward;
    for (float h : {0.4f, 1.0f}) {
      zel::RaycastHit hit;
      bool blocked = world->Raycast(respawns->respawnPoints[i] + zel::Vec3(0, h, 0), fwd, hit, 25.0f);
      // The ground itself may rise into the ray on a slope; anything steep is an obstacle.
      EXPECT_FALSE(blocked && hit.normal.y < 0.7f) << "blocked at " << hit.distance << " m by "
                                                    << (hit.collider ? hit.collider->node()->Path() : "?");
    }
  }
}

TEST_P(MapContent, ABikeOnEveryRespawnPointStandsStill) {
  auto garage = engine.assets().Load<Zelvarra::GarageData>("garage/GarageData.json");
  ASSERT_TRUE(garage) << garage.error();
  for (size_t i = 0; i < respawns->respawnPoints.size(); ++i) {
    SCOPED_TRACE("respawn " + std::to_string(i));
    auto made = engine.Instantiate(garage.value()->bikes[0].prefabGame, nullptr, respawns->respawnPoints[i],
                                   respawns->respawDir[i]);
    ASSERT_TRUE(made) << made.error();
    zel::Node* bike = made.value();
    for (int k = 0; k < 50; ++k) engine.Frame(0.02f);
    // Inside an obstacle the solver would push it out or tip it over.
    zel::Vec3 moved = bike->Position() - respawns->respawnPoints[i];
    EXPECT_LT(std::hypot(moved.x, moved.z), 0.6f);
    EXPECT_GT(glm::dot(bike->Up(), zel::kUp), 0.95f);
    engine.DestroyImmediate(bike);
  }
}

TEST_P(MapContent, CollidersStayOffTheBikeLayer) {
  // The bike's ground probes skip its own layer; ground and obstacles on it would be invisible to them.
  for (zel::Node* r : scene->RootNodes())
    for (auto* c : r->GetComponentsInChildren<zel::Collider>(true))
      ASSERT_NE(c->layer(), ZelController::kBikeLayer) << c->node()->Path();
}

TEST_P(MapContent, EveryVegetationGroupFollowsTheVegetationLevel) {
  const zel::Node* veg = nullptr;
  for (zel::Node* r : scene->RootNodes())
    if (r->name == "Vegetacao") veg = r;
  ASSERT_NE(veg, nullptr);
  auto* apply = veg->GetComponent<Zelvarra::VegetationApply>();
  ASSERT_NE(apply, nullptr);
  // Every group, sparsest first, in the order the level counts them.
  ASSERT_EQ(apply->vegetacao.size(), veg->ChildCount());
  for (size_t i = 0; i < apply->vegetacao.size(); ++i)
    EXPECT_EQ(apply->vegetacao[i]->name, "Vegetacao" + std::to_string(i));
}

INSTANTIATE_TEST_SUITE_P(Maps, MapContent, ::testing::Values("MAP0", "MAP1"),
                         [](const auto& info) { return info.param; });

class ZelvarraMap : public MapContent {};

TEST_P(ZelvarraMap, StartIsOnAStreetAndVegetationComesInThreeOrMoreGroups) {
  auto gd = engine.assets().Load<Zelvarra::GameData>("data/GameData.json");
  ASSERT_TRUE(gd);
  engine.Frame(0.02f);  // RespawnData hands its points over when it starts
  auto start = gd.value()->GetClosestRespawn({0, 1, 0});
  EXPECT_LT(glm::length(start.point - zel::Vec3(0, start.point.y, 0)), 20.0f) << "start far from the centre";
  zel::Node* veg = scene->Find("Vegetacao");
  ASSERT_NE(veg, nullptr);
  int groups = 0;
  for (size_t i = 0; i < veg->ChildCount(); ++i) groups += veg->Child(i)->ChildCount() > 0 ? 1 : 0;
  EXPECT_GE(groups, 3);
  EXPECT_NE(scene->Find("DesafioSpot"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Maps, ZelvarraMap, ::testing::Values("MAP0"), [](const auto& info) { return info.param; });

// FindDir on a floor with walls: the direction runs along the nearest wall, wall on the left.
TEST(FindDirTest, RunsAlongTheNearestWallWithTheWallOnTheLeft) {
  RegisterAll();
  struct Case {
    const char* what;
    std::vector<std::pair<zel::Vec3, zel::Vec3>> walls;  // centre, size
    zel::Vec3 expect;
  } cases[] = {
      {"wall 5 m east, another 10 m north", {{{5.5f, 1, 0}, {1, 2, 40}}, {{0, 1, 10.5f}, {40, 2, 1}}}, {0, 0, -1}},
      {"wall 4 m north only", {{{0, 1, 4.5f}, {40, 2, 1}}}, {1, 0, 0}},
      {"wall 3 m west", {{{-3.5f, 1, 0}, {1, 2, 40}}}, {0, 0, 1}},
      {"nothing within 50 m: angle 0 turned by 90", {{{70, 1, 0}, {1, 2, 40}}}, {1, 0, 0}},
      {"two walls equally near: the first angle wins", {{{0, 1, 6.5f}, {40, 2, 1}}, {{6.5f, 1, 0}, {1, 2, 40}}},
       {1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zel::Engine engine;
    for (auto& [at, size] : c.walls) {
      zel::Node* w = engine.CreateNode("Wall");
      w->SetPosition(at);
      w->AddComponent<zel::BoxCollider>()->size = size;
    }
    auto* d = engine.CreateNode("Respawns")->AddComponent<RespawnData>();
    zel::Vec3 dir = d->FindDir({0, 1, 0}) * zel::kForward;
    EXPECT_NEAR(dir.x, c.expect.x, 1e-3f);
    EXPECT_NEAR(dir.y, 0.0f, 1e-3f);
    EXPECT_NEAR(dir.z, c.expect.z, 1e-3f);
  }
}

// The drawn ground matches the physics ground, cell for cell, and each cell takes its slot.
TEST(TerrainSurfaceTest, MeshFollowsTheHeightFieldWithOneSlotPerCell) {
  RegisterAll();
  zel::Engine engine;
  Zelvarra::RegisterGameLoaders(engine);
  zel::Node* n = engine.CreateNode("Terrain");
  n->SetActive(false);  // fields first, then creation
  n->SetPosition({-4, 0, -4});
  auto* t = n->AddComponent<zel::TerrainCollider>();
  t->width = 3;
  t->depth = 3;
  t->size = {8, 0, 8};
  t->heights = {0, 1, 0, 0.5f, 2, 0.5f, 0, 1, 3};
  n->AddComponent<zel::MeshRenderer>();
  auto* s = n->AddComponent<Zelvarra::TerrainSurface>();
  s->cellSlots = {0, 2, 1, 2};
  n->SetActive(true);
  engine.Frame(0.02f);
  const zel::Mesh* m = s->mesh();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(n->GetComponent<zel::MeshRenderer>()->mesh, m);
  ASSERT_EQ(m->SubMeshCount(), 3u);
  EXPECT_EQ(m->GetSubMesh(0).indexCount, 6u);
  EXPECT_EQ(m->GetSubMesh(1).indexCount, 6u);
  EXPECT_EQ(m->GetSubMesh(2).indexCount, 12u);
  // Every triangle faces up, and the surface height matches a ray cast on the collider.
  for (size_t k = 0; k + 2 < m->indices.size(); k += 3) {
    const auto& a = m->vertices[m->indices[k]].position;
    const auto& b = m->vertices[m->indices[k + 1]].position;
    const auto& c = m->vertices[m->indices[k + 2]].position;
    EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f);
  }
  auto& world = engine.GetSystem<zel::PhysicsWorld>();
  world.SyncTransforms();
  for (auto [x, z] : {std::pair{-3.0f, -3.0f}, {1.0f, 2.5f}, {3.5f, 0.5f}, {-0.5f, 3.5f}, {2.9f, 3.1f}}) {
    zel::RaycastHit hit;
    ASSERT_TRUE(world.Raycast({x, 10, z}, {0, -1, 0}, hit, 20.0f));
    // Height of the drawn triangle under (x, z), in the terrain node's space.
    float lx = x + 4, lz = z + 4, y = NAN;
    for (size_t k = 0; k + 2 < m->indices.size(); k += 3) {
      const auto& a = m->vertices[m->indices[k]].position;
      const auto& b = m->vertices[m->indices[k + 1]].position;
      const auto& c = m->vertices[m->indices[k + 2]].position;
      float det = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
      float wa = ((b.z - c.z) * (lx - c.x) + (c.x - b.x) * (lz - c.z)) / det;
      float wb = ((c.z - a.z) * (lx - c.x) + (a.x - c.x) * (lz - c.z)) / det;
      float wc = 1 - wa - wb;
      if (wa >= -1e-4f && wb >= -1e-4f && wc >= -1e-4f) y = wa * a.y + wb * b.y + wc * c.y;
    }
    EXPECT_NEAR(hit.point.y, y, 0.02f) << "at " << x << ", " << z;
  }
}

}  // namespace
}  // namespace zeltest
