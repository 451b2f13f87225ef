#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "tests/support/EngineFixture.h"

using namespace zel;

class MaterialTest : public zeltest::EngineTest {
 protected:
  MaterialTest() { RegisterRenderTypes(); }
  // `count` static renderers of `mesh` in a row 2 m apart, 5 m ahead of the origin.
  std::vector<MeshRenderer*> StaticRow(int count, Mesh* mesh, Material* m) {
    std::vector<MeshRenderer*> out;
    for (int i = 0; i < count; ++i) {
      Node* n = engine.CreateNode("b");
      n->SetPosition(Vec3(i * 2.0f, 0, 5));
      auto* r = n->AddComponent<MeshRenderer>();
      r->mesh = mesh;
      r->materials = {m};
      r->isStatic = true;
      out.push_back(r);
    }
    return out;
  }
};

TEST_F(MaterialTest, DashMaterialFileCarriesNamedFloatAndIntProperties) {
  auto m = engine.assets().Load<Material>("materials/test_dash.json");
  ASSERT_TRUE(m) << m.error();
  Material& mat = *m.value();
  EXPECT_EQ(mat.shader, "gauge");
  EXPECT_FLOAT_EQ(mat.GetFloat("_RPM"), 0.25f);
  EXPECT_EQ(mat.GetInt("_InGear"), 1);
  ASSERT_NE(mat.mainTexture, nullptr);
  EXPECT_EQ(mat.mainTexture->filterMode, FilterMode::Point);
  mat.SetFloat("_RPM", 0.9f);
  mat.SetInt("_InGear", 0);
  EXPECT_FLOAT_EQ(mat.ResolveFloat("_RPM", nullptr), 0.9f);
  EXPECT_EQ(mat.ResolveInt("_InGear", nullptr), 0);
}

TEST_F(MaterialTest, BadMaterialFilesNameTheField) {
  const std::pair<const char*, const char*> cases[] = {
      {"materials/test_bad_shader.json", "unknown shader"},
      {"materials/test_bad_colour.json", "'color'"},
      {"materials/test_bad_field.json", "unknown field 'colour'"},
      {"materials/test_bad_int.json", "ints._InGear"},
  };
  for (auto [path, reason] : cases) {
    auto m = engine.assets().Load<Material>(path);
    ASSERT_FALSE(m) << path;
    EXPECT_NE(m.error().find(reason), std::string::npos) << m.error();
  }
}

TEST_F(MaterialTest, PropertyBlocksOverrideOneRendererOnlyAndSlotsWinOverTheWhole) {
  Material shared;
  shared.SetFloat("_RPM", 0.1f);
  Texture paint(3, 1);
  auto* a = engine.CreateNode("A")->AddComponent<MeshRenderer>();
  auto* b = engine.CreateNode("B")->AddComponent<MeshRenderer>();
  a->materials = b->materials = {&shared, &shared};
  MaterialPropertyBlock whole = a->GetPropertyBlock();
  whole.SetFloat("_RPM", 0.5f);
  a->SetPropertyBlock(whole);
  MaterialPropertyBlock slot1;
  slot1.SetTexture("_MainTex", &paint);
  a->SetPropertyBlock(slot1, 1);

  EXPECT_FLOAT_EQ(shared.ResolveFloat("_RPM", a->EffectiveBlock(0)), 0.5f);
  // Slot 1 has its own block, which has no _RPM: the material's value shows.
  EXPECT_FLOAT_EQ(shared.ResolveFloat("_RPM", a->EffectiveBlock(1)), 0.1f);
  EXPECT_EQ(shared.ResolveTexture("_MainTex", a->EffectiveBlock(1)), &paint);
  EXPECT_EQ(b->EffectiveBlock(0), nullptr);
  EXPECT_FLOAT_EQ(shared.GetFloat("_RPM"), 0.1f);
  EXPECT_EQ(shared.mainTexture, nullptr);
  // Getting a block gives a copy: changing it does nothing until it is set again.
  MaterialPropertyBlock copy = a->GetPropertyBlock(1);
  copy.SetTexture("_MainTex", nullptr);
  EXPECT_EQ(shared.ResolveTexture("_MainTex", a->EffectiveBlock(1)), &paint);
  // An empty block removes the override.
  a->SetPropertyBlock(MaterialPropertyBlock{}, 1);
  EXPECT_FALSE(a->HasPropertyBlock(1));
}

TEST_F(MaterialTest, SceneSettingsSetTheLightingAndBadOnesAreRejected) {
  auto ok = SceneLighting::FromJson(nlohmann::json::parse(R"({
    "sun": {"direction": [0, -2, 0], "intensity": 0.5},
    "fog": {"enabled": true, "start": 10, "end": 90, "color": "#808080"},
    "physics": {"gravity": -9.81}
  })"));
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok.value().sun.direction, Vec3(0, -1, 0));
  EXPECT_FLOAT_EQ(ok.value().sun.intensity, 0.5f);
  EXPECT_TRUE(ok.value().fog.enabled);
  EXPECT_NEAR(ok.value().fog.color.r, 0.502f, 0.002f);
  EXPECT_EQ(ok.value().sky.top, SkySettings{}.top);  // untouched sections keep defaults
  const std::pair<const char*, const char*> bad[] = {
      {R"({"sun": {"direction": [0, 0, 0]}})", "settings.sun.direction"},
      {R"({"fog": {"enabeld": true}})", "settings.fog.enabeld"},
      {R"({"sky": {"top": "blue"}})", "settings.sky.top"},
      {R"({"ambient": 3})", "settings.ambient"},
  };
  for (auto [text, reason] : bad) {
    auto r = SceneLighting::FromJson(nlohmann::json::parse(text));
    ASSERT_FALSE(r) << text;
    EXPECT_NE(r.error().find(reason), std::string::npos) << r.error();
  }
}

TEST_F(MaterialTest, ParticlesRunOnlyWhileTheirNodeIsActive) {
  Node* n = engine.CreateNode("Scrape");
  auto* ps = n->AddComponent<ParticleSystem>();
  ps->emissionRate = 60;
  ps->lifetime = 10;
  engine.random.Seed(1);
  Simulate(0.5f);
  size_t count = ps->particles().size();
  EXPECT_NEAR(static_cast<float>(count), 30.0f, 2.0f);
  // Emitted in the cone around the node's forward axis, pulled down by gravity.
  for (const Particle& p : ps->particles()) EXPECT_GT(p.velocity.z, 0.0f);
  n->SetActive(false);
  EXPECT_TRUE(ps->particles().empty());
  Simulate(0.5f);
  EXPECT_TRUE(ps->particles().empty());
  n->SetActive(true);
  Simulate(0.2f);
  EXPECT_GT(ps->particles().size(), 5u);
  ps->maxParticles = 3;
  ps->Clear();
  Simulate(1.0f);
  EXPECT_EQ(ps->particles().size(), 3u);
}

TEST_F(MaterialTest, DestroyingABatchedRendererDissolvesItsBatch) {
  auto& rs = engine.GetSystem<RenderSystem>();
  Material m;
  auto box = Mesh::Box(Vec3(1));
  const std::vector<MeshRenderer*> row = StaticRow(4, box.get(), &m);
  Node* camNode = engine.CreateNode("cam");
  auto* cam = camNode->AddComponent<Camera>();
  cam->farClipPlane = 100;
  camNode->SetPosition(Vec3(3, 0, -10));
  ASSERT_EQ(rs.BuildStaticBatches(), 1);
  std::vector<RenderSystem::DrawItem> items;
  rs.CollectDraws(*cam, items);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].mesh->TriangleCount(), 4 * 12u);
  engine.Destroy(row[1]->node());
  rs.CollectDraws(*cam, items);
  EXPECT_EQ(items.size(), 3u);  // the other three draw on their own again
  for (auto& it : items) EXPECT_EQ(it.mesh, box.get());
  // Building again merges the three that are left.
  EXPECT_EQ(rs.BuildStaticBatches(), 1);
  rs.CollectDraws(*cam, items);
  EXPECT_EQ(items.size(), 1u);
}

namespace {
// A flat ground of `cells` x `cells` squares of `step` metres centred on the origin; the squares
// alternate between sub-meshes 0 and 1 along x.
std::unique_ptr<Mesh> Ground(int cells, float step) {
  auto m = std::make_unique<Mesh>();
  const float half = cells * step / 2;
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i) m->vertices.push_back({Vec3(i * step - half, 0, j * step - half), kUp, Vec2(0)});
  std::vector<uint32_t> slot[2];
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      auto v = [&](int a, int b) { return static_cast<uint32_t>((j + b) * (cells + 1) + i + a); };
      slot[i % 2].insert(slot[i % 2].end(), {v(0, 0), v(0, 1), v(1, 0), v(1, 0), v(0, 1), v(1, 1)});
    }
  for (auto& s : slot) {
    m->submeshes.push_back({static_cast<unsigned>(m->indices.size()), static_cast<unsigned>(s.size())});
    m->indices.insert(m->indices.end(), s.begin(), s.end());
  }
  m->MarkChanged();
  return m;
}
}  // namespace

TEST_F(MaterialTest, AWideStaticMeshIsCutIntoPatchesThatCullOnTheirOwn) {
  auto& rs = engine.GetSystem<RenderSystem>();
  Material grass, road;
  auto ground = Ground(128, 2.0f);  // 256 m a side in 2 m cells: 4 x 4 patches of 64 m
  Node* n = engine.CreateNode("Terrain");
  auto* r = n->AddComponent<MeshRenderer>();
  r->mesh = ground.get();
  r->materials = {&grass, &road};
  r->isStatic = true;
  ASSERT_EQ(rs.BuildStaticBatches(), 16);
  EXPECT_TRUE(r->batched);
  Node* camNode = engine.CreateNode("cam");
  auto* cam = camNode->AddComponent<Camera>();
  camNode->SetPosition(Vec3(0, 2, -300));
  std::vector<RenderSystem::DrawItem> items;
  // From south of the ground looking north everything is in view; with the level of detail
  // pushed far out, every triangle is drawn once, each patch with both slots and their materials.
  rs.quality.lodBias = 100;
  rs.CollectDraws(*cam, items);
  size_t triangles = 0;
  for (auto& it : items) {
    EXPECT_EQ(it.mesh->SubMeshCount(), 2u);
    EXPECT_EQ(it.material, it.slot == 0 ? &grass : &road);
    triangles += it.mesh->GetSubMesh(it.slot).indexCount / 3;
  }
  EXPECT_EQ(items.size(), 32u);
  EXPECT_EQ(triangles, ground->TriangleCount());
  // At the usual bias the patches are 170 m off and more: drawn on a 4 m grid, a quarter of the
  // triangles (and skirts), covering the ground exactly once, no hole and no overlap.
  rs.quality.lodBias = 1;
  rs.CollectDraws(*cam, items);
  EXPECT_EQ(items.size(), 32u);
  triangles = 0;
  double area = 0;
  for (auto& it : items) {
    const Mesh& m = *it.mesh;
    SubMesh sm = m.GetSubMesh(it.slot);
    triangles += sm.indexCount / 3;
    for (size_t k = sm.firstIndex; k + 3 <= size_t{sm.firstIndex} + sm.indexCount; k += 3) {
      Vec3 a = m.vertices[m.indices[k]].position, b = m.vertices[m.indices[k + 1]].position,
           c = m.vertices[m.indices[k + 2]].position;
      if (a.y < -0.5f || b.y < -0.5f || c.y < -0.5f) continue;  // a skirt
      area += std::fabs(glm::cross(b - a, c - a).y) / 2;
    }
  }
  EXPECT_LT(triangles, ground->TriangleCount() / 2);
  EXPECT_NEAR(area, 256.0 * 256.0, 1.0);
  // Standing in the south row looking south, only patches of that row are left.
  camNode->SetPositionAndRotation(Vec3(0, 2, -100), AngleAxis(180, kUp));
  rs.CollectDraws(*cam, items);
  EXPECT_GT(items.size(), 0u);
  EXPECT_LE(items.size(), 8u);
  // Disabling the renderer takes every patch with it.
  r->SetEnabled(false);
  rs.CollectDraws(*cam, items);
  EXPECT_TRUE(items.empty());
  EXPECT_FALSE(r->batched);
}

TEST_F(MaterialTest, StaticBatchesLeaveRenderersWithPropertyBlocksOnTheirOwn) {
  auto& rs = engine.GetSystem<RenderSystem>();
  Material m;
  auto box = Mesh::Box(Vec3(1));
  const std::vector<MeshRenderer*> rs3 = StaticRow(3, box.get(), &m);
  MaterialPropertyBlock tint;
  tint.SetColor("_Color", Color(1, 0, 0, 1));
  rs3[2]->SetPropertyBlock(tint);
  EXPECT_EQ(rs.BuildStaticBatches(), 1);
  EXPECT_TRUE(rs3[0]->batched);
  EXPECT_TRUE(rs3[1]->batched);
  EXPECT_FALSE(rs3[2]->batched) << "its own colour would be lost in a batch";
}

TEST_F(MaterialTest, FarMeshIsDrawnBeyondItsDistanceTimesTheLodBias) {
  auto& rs = engine.GetSystem<RenderSystem>();
  auto nearMesh = Mesh::Sphere(1, 24, 12), farMesh = Mesh::Sphere(1, 6, 4);
  Node* n = engine.CreateNode("tree");
  auto* r = n->AddComponent<MeshRenderer>();
  r->mesh = nearMesh.get();
  r->farMesh = farMesh.get();
  r->farDistance = 100;
  Node* camNode = engine.CreateNode("cam");
  auto* cam = camNode->AddComponent<Camera>();
  struct Case {
    float distance, lodBias;
    const Mesh* want;
  } cases[] = {{50, 1, nearMesh.get()}, {99, 1, nearMesh.get()}, {101, 1, farMesh.get()},
               {150, 2, nearMesh.get()}, {150, 1, farMesh.get()}, {60, 0.5f, farMesh.get()}};
  std::vector<RenderSystem::DrawItem> items;
  for (const Case& c : cases) {
    rs.quality.lodBias = c.lodBias;
    n->SetPosition(Vec3(0, 0, c.distance));
    rs.CollectDraws(*cam, items);
    ASSERT_EQ(items.size(), 1u) << c.distance;
    EXPECT_EQ(items[0].mesh, c.want) << c.distance << " m, bias " << c.lodBias;
  }
}

TEST_F(MaterialTest, HeadlessRendererOpensNothingAndDropsTheOverlay) {
  auto& rs = engine.GetSystem<RenderSystem>();
  EXPECT_TRUE(rs.OpenWindow({}));
  EXPECT_FALSE(rs.HasGpu());
  rs.Overlay().AddRect({0, 0, 10, 10}, Color(1, 1, 1, 1));
  rs.RequestCapture();
  engine.Frame(1.0f / 60);
  EXPECT_TRUE(rs.Overlay().quads().empty());
  EXPECT_EQ(rs.TakeCapture(), nullptr);
  EXPECT_EQ(rs.ScreenSize(), rs.headlessScreenSize);
  // Render targets still exist as textures; reading them back leaves them black.
  RenderTexture* rt = rs.GetTemporary(4, 4);
  auto t = rs.ReadTarget(rt);
  EXPECT_EQ(t->GetPixel(1, 1).r, 0.0f);
  rs.ReleaseTemporary(rt);
}

TEST_F(MaterialTest, LightingFollowsTheActiveSceneAndABadSceneKeepsThePrevious) {
  auto& rs = engine.GetSystem<RenderSystem>();
  ASSERT_TRUE(engine.scenes().LoadSceneNow("render_check"));
  engine.Frame(1.0f / 60);
  EXPECT_TRUE(rs.lighting.fog.enabled);
  EXPECT_FLOAT_EQ(rs.lighting.fog.end, 120);
  LogCapture log;
  ASSERT_TRUE(engine.scenes().LoadSceneNow("render_bad_light"));
  engine.Frame(1.0f / 60);
  EXPECT_TRUE(log.Contains("render_bad_light"));
  EXPECT_TRUE(rs.lighting.fog.enabled);
  // Back to the first scene (possibly at the freed scene's address): read again.
  rs.lighting = SceneLighting{};
  ASSERT_TRUE(engine.scenes().LoadSceneNow("render_check"));
  engine.Frame(1.0f / 60);
  EXPECT_TRUE(rs.lighting.fog.enabled);
}
