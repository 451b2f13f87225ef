#include <gtest/gtest.h>

#include "platform/core/Node.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "tests/support/EngineFixture.h"

using namespace zel;

namespace {

// Every triangle's winding must agree with its vertices' normals (culling depends on it).
void ExpectWindingFollowsNormals(const Mesh& m) {
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const Vertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &c = m.vertices[m.indices[i + 2]];
    Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    ASSERT_GE(glm::dot(face, a.normal + b.normal + c.normal), -1e-6f) << "triangle " << i / 3;
  }
}

struct ShapeCase {
  const char* path;
  Vec3 size;  // expected bounds size
};

}  // namespace

class MeshTest : public zeltest::EngineTest {
 protected:
  MeshTest() { RegisterRenderTypes(); }
};

TEST_F(MeshTest, ProceduralShapesHaveExpectedBoundsAndConsistentWinding) {
  const ShapeCase cases[] = {
      {"mesh:box?size=1,2,3", {1, 2, 3}},
      // A wheel: along x, so its radius shows in y and z.
      {"mesh:cylinder?radius=0.3&length=0.1&axis=x", {0.1f, 0.6f, 0.6f}},
      {"mesh:capsule?radius=0.2&length=1&axis=z", {0.4f, 0.4f, 1.0f}},
      {"mesh:sphere?radius=0.5&segments=32&rings=16", {1, 1, 1}},
      // A tyre: major radius 0.3, tube 0.05, around x.
      {"mesh:torus?major=0.3&minor=0.05&axis=x", {0.1f, 0.7f, 0.7f}},
      {"mesh:lathe?points=0,0;0.2,0;0.1,0.5&segments=16", {0.4f, 0.5f, 0.4f}},
      // A concave L outline extruded along z.
      {"mesh:extrude?points=0,0;2,0;2,1;1,1;1,3;0,3&depth=0.5", {2, 3, 0.5f}},
      {"mesh:plane?width=4&depth=2", {4, 0, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto m = engine.assets().Load<Mesh>(c.path);
    ASSERT_TRUE(m) << m.error();
    Vec3 size = m.value()->bounds().Size();
    // Round shapes are polygons: the flats of a 24-gon are 0.9914 of the radius.
    EXPECT_NEAR(size.x, c.size.x, c.size.x * 0.02f + 1e-4f);
    EXPECT_NEAR(size.y, c.size.y, c.size.y * 0.02f + 1e-4f);
    EXPECT_NEAR(size.z, c.size.z, c.size.z * 0.02f + 1e-4f);
    EXPECT_FALSE(m.value()->indices.empty());
    ExpectWindingFollowsNormals(*m.value());
  }
}

TEST_F(MeshTest, BadShapePathsFailWithAReason) {
  const std::pair<const char*, const char*> cases[] = {
      {"mesh:blob", "unknown shape kind"},
      {"mesh:box?colour=red", "no field 'colour'"},
      {"mesh:cylinder?radius=abc", "must be a number"},
      {"mesh:cylinder?axis=w", "'axis'"},
      {"mesh:sphere?segments=1", "3..512"},
      {"mesh:extrude?points=0,0;1,0", "three points"},
      {"mesh:box?size", "key=value"},
  };
  for (auto [path, reason] : cases) {
    SCOPED_TRACE(path);
    auto m = engine.assets().Load<Mesh>(path);
    ASSERT_FALSE(m);
    EXPECT_NE(m.error().find(reason), std::string::npos) << m.error();
  }
}

TEST_F(MeshTest, CompositeMeshFileCombinesPartsIntoSlots) {
  auto m = engine.assets().Load<Mesh>("meshes/test_composite.json");
  ASSERT_TRUE(m) << m.error();
  const Mesh& mesh = *m.value();
  ASSERT_EQ(mesh.SubMeshCount(), 2u);
  // Box 1 m at the origin in slot 0; 0.5 m sphere at x = 2 in slot 1.
  EXPECT_NEAR(mesh.bounds().min.x, -0.5f, 1e-4f);
  EXPECT_NEAR(mesh.bounds().max.x, 2.5f, 1e-3f);
  Bounds slot1;
  SubMesh sm = mesh.GetSubMesh(1);
  for (unsigned i = sm.firstIndex; i < sm.firstIndex + sm.indexCount; ++i) slot1.Encapsulate(mesh.vertices[mesh.indices[i]].position);
  EXPECT_NEAR(slot1.Center().x, 2.0f, 1e-3f);
  EXPECT_EQ(mesh.GetSubMesh(0).indexCount, 36u);
  ExpectWindingFollowsNormals(mesh);
}

TEST_F(MeshTest, MirroredPartKeepsOutwardWinding) {
  auto box = Mesh::Box(Vec3(1));
  auto m = Mesh::Combine({{box.get(), glm::scale(Mat4(1.0f), Vec3(-1, 1, 1)), 0}});
  ExpectWindingFollowsNormals(*m);
}

TEST_F(MeshTest, WorldBoundsFollowTheNodeHeadless) {
  ASSERT_TRUE(engine.headless());
  Node* n = engine.CreateNode("wheel");
  auto* r = n->AddComponent<MeshRenderer>();
  r->mesh = engine.assets().Load<Mesh>("mesh:cylinder?radius=0.32&length=0.12&segments=64&axis=x").value();
  n->SetPosition(Vec3(1, 0.32f, 5));
  n->SetRotation(Euler(0, 90, 0));  // axle now along world z
  n->SetLocalScale(Vec3(2));
  Bounds b = r->WorldBounds();
  EXPECT_NEAR(b.Center().x, 1.0f, 1e-4f);
  EXPECT_NEAR(b.Center().y, 0.32f, 1e-4f);
  EXPECT_NEAR(b.Size().y, 1.28f, 0.01f);
  EXPECT_NEAR(b.Size().x, 1.28f, 0.01f);
  EXPECT_NEAR(b.Size().z, 0.24f, 0.01f);
}

TEST_F(MeshTest, RendererTemplateReferencesMeshAndMaterialByPath) {
  auto n = engine.Instantiate("templates/test_red_box.json");
  ASSERT_TRUE(n) << n.error();
  auto* r = n.value()->GetComponent<MeshRenderer>();
  ASSERT_NE(r, nullptr);
  ASSERT_NE(r->mesh, nullptr);
  ASSERT_EQ(r->materials.size(), 1u);
  EXPECT_FLOAT_EQ(r->materials[0]->color.r, 1.0f);
  EXPECT_FLOAT_EQ(r->materials[0]->color.g, 0.0f);
  EXPECT_NEAR(r->WorldBounds().Size().x, 1.0f, 1e-4f);
}

TEST_F(MeshTest, BoxFacesReadLeftToRightFromOutside) {
  // For each face, u must grow toward the viewer's right: right = up x forward in this frame,
  // with forward = -normal (looking at the face).
  auto box = Mesh::Box(Vec3(2));
  for (size_t f = 0; f < 6; ++f) {
    const Vertex& v0 = box->vertices[f * 4];      // uv (0, 0)
    const Vertex& v1 = box->vertices[f * 4 + 1];  // uv (1, 0)
    const Vertex& v3 = box->vertices[f * 4 + 3];  // uv (0, 1)
    Vec3 uDir = v1.position - v0.position, vDir = v3.position - v0.position;
    Vec3 forward = -v0.normal;
    EXPECT_GT(glm::dot(glm::cross(vDir, forward), uDir), 0.0f) << "face " << f;
  }
}
