// Where the rider's body mesh samples its texture: the parts of the jacket seen from the front
// take the front of the torso area, the way the upright parts and the skin composer lay it out.
#include <gtest/gtest.h>

#include "RiderStand.h"
#include "Scripts/Zelvarra/Player/RiderLayout.h"
#include "Scripts/Zelvarra/Player/RiderMesh.h"

namespace {
using zel::Vec3;
namespace L = Zelvarra::RiderLayout;

bool InArea(const L::Rect& r, zel::Vec2 uv) { return uv.x >= r.u0 && uv.x <= r.u1 && uv.y >= r.v0 && uv.y <= r.v1; }
float AcrossArea(const L::Rect& r, float u) { return (u - r.u0) / (r.u1 - r.u0); }

using RiderMeshTexture = zeltest::RiderStand;

// The torso area runs once around the body: front in the middle (0.5), the side panels a
// quarter either way (0.25 on the rider's right, 0.75 on the left). A part lying across the
// chest that kept its own lathe coordinates showed a side panel, black, across the upper chest.
TEST_F(RiderMeshTexture, JacketFrontSamplesTheFrontOfTheTorsoAreaReadingLeftToRight) {
  zel::Node* body = rider->node()->Find("PlayerZelLOD1");
  ASSERT_NE(body, nullptr);
  auto* rm = body->GetComponent<Zelvarra::RiderMesh>();
  ASSERT_NE(rm, nullptr);
  // Headless, the mesh stays as bound: the rest pose, upright, in the rider's axes.
  const zel::Mesh& m = *rm->mesh();
  int front = 0;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const zel::Vertex* c[3] = {&m.vertices[m.indices[i]], &m.vertices[m.indices[i + 1]], &m.vertices[m.indices[i + 2]]};
    if (!InArea(L::kShirtTorso, c[0]->uv) || !InArea(L::kShirtTorso, c[1]->uv) || !InArea(L::kShirtTorso, c[2]->uv))
      continue;
    const Vec3 n = zel::Normalise(c[0]->normal + c[1]->normal + c[2]->normal);
    if (glm::dot(n, zel::kForward) < 0.9f) continue;
    ++front;
    for (int k = 0; k < 3; ++k) {
      const float u = AcrossArea(L::kShirtTorso, c[k]->uv.x);
      EXPECT_GT(u, 0.3f) << "at " << c[k]->position.x << ", " << c[k]->position.y << ", " << c[k]->position.z;
      EXPECT_LT(u, 0.7f) << "at " << c[k]->position.x << ", " << c[k]->position.y << ", " << c[k]->position.z;
      // Seen from the front, the rider's right (+x) is on the left of the area.
      for (int j = 0; j < 3; ++j)
        if (c[k]->position.x > c[j]->position.x + 0.01f) EXPECT_LT(c[k]->uv.x, c[j]->uv.x);
    }
  }
  EXPECT_GT(front, 0);
}

}  // namespace
