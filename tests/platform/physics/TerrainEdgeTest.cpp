// A loaded wheel rolling over a height field: the edges, corners and diagonals between its cells
// are no bumps, on flat ground, on a uniform slope and over a gentle crest of non-coplanar cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/core/Node.h"
#include "platform/physics/TerrainCollider.h"
#include "tests/platform/physics/PhysicsFixture.h"

namespace zeltest {
namespace {

using namespace zel;

// A field of `count` x `count` samples `spacing` apart from `origin`, heights from `height`.
struct Field {
  float origin, spacing;
  int count;
  std::function<float(float, float)> height;
  float At(int i, int j) const { return height(origin + i * spacing, origin + j * spacing); }
  // The ground's height at (x, z) as its two triangles per cell make it, and its gradient.
  float Ground(float x, float z, float* dx = nullptr, float* dz = nullptr) const {
    const float fx = (x - origin) / spacing, fz = (z - origin) / spacing;
    const int i = std::clamp(static_cast<int>(std::floor(fx)), 0, count - 2);
    const int j = std::clamp(static_cast<int>(std::floor(fz)), 0, count - 2);
    const float u = fx - i, v = fz - j;
    const float h00 = At(i, j), h10 = At(i + 1, j), h01 = At(i, j + 1), h11 = At(i + 1, j + 1);
    float gx, gz, h;
    if (u + v <= 1.0f) {
      gx = h10 - h00, gz = h01 - h00, h = h00 + u * gx + v * gz;
    } else {
      gx = h11 - h01, gz = h11 - h10, h = h11 - (1 - u) * gx - (1 - v) * gz;
    }
    if (dx) *dx = gx / spacing;
    if (dz) *dz = gz / spacing;
    return h;
  }
};

class TerrainEdgeTest : public PhysicsTest {};

TEST_F(TerrainEdgeTest, ALoadedRollingSphereStaysOnTheGroundOverCellEdgesCornersAndDiagonals) {
  // The circuit's ground: 100 m cells from -1500, so an edge runs along z = 200 and x = 0.
  const Field circuit{-1500, 100, 31, [](float, float) { return 0.06f; }};
  // 2 m cells as in the neighbourhood: flat, a uniform slope, and a dome 200 m in radius whose
  // cells meet at about half a degree. Each cell's diagonal runs along x + z = 2k.
  const Field flat{0, 2, 61, [](float, float) { return 0.06f; }};
  const Field slope{0, 2, 61, [](float x, float z) { return 0.08f * x + 0.05f * z; }};
  const Field crest{0, 2, 61, [](float x, float z) { return 4.0f - ((x - 60) * (x - 60) + (z - 60) * (z - 60)) / 400.0f; }};
  struct Case {
    const char* what;
    const Field* field;
    Vec3 start;  // x, z used; y from the ground
    Vec3 velocity;
  };
  const Case cases[] = {
      {"circuit, across the z = 200 row", &circuit, {-3, 0, 179.95f}, {0, 0, 25}},
      {"circuit, over the corner", &circuit, {-0.02f, 0, 179.95f}, {0, 0, 25}},
      {"flat, across rows at 10 m/s", &flat, {31, 0, 10}, {0, 0, 9.7f}},
      {"flat, across rows at 25 m/s", &flat, {31, 0, 10}, {0, 0, 24.3f}},
      {"flat, across rows at 40 m/s", &flat, {31, 0, 10}, {0, 0, 38.9f}},
      {"flat, across rows beside the corners", &flat, {30.03f, 0, 10}, {0, 0, 24.3f}},
      {"flat, along an edge over the corners", &flat, {30, 0, 10}, {0, 0, 24.3f}},
      // Beside a corner the nearest face lies across an edge and then a diagonal.
      {"flat, across rows 7 cm left of the corners", &flat, {29.93f, 0, 10}, {0, 0, 24.3f}},
      {"flat, across rows 7 cm right of the corners", &flat, {30.07f, 0, 10}, {0, 0, 24.3f}},
      {"flat, across diagonals", &flat, {10, 0, 10}, {17.2f, 0, 17.2f}},
      {"flat, along a diagonal a hair beside it", &flat, {45, 0, 14.99f}, {-17.2f, 0, 17.2f}},
      {"slope, across rows", &slope, {31, 0, 10}, {0, 0, 24.3f}},
      {"slope, across columns and rows at an angle", &slope, {10, 0, 10}, {20, 0, 15}},
      {"slope, along a diagonal a hair beside it", &slope, {45, 0, 14.99f}, {-17.2f, 0, 17.2f}},
      {"crest, over it across rows", &crest, {61, 0, 35}, {0, 0, 24.3f}},
      {"crest, over it at an angle", &crest, {38, 0, 43}, {20, 0, 15}},
      {"crest, across rows 7 cm beside the corners", &crest, {59.93f, 0, 35}, {0, 0, 24.3f}},
  };
  const float r = 0.32f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Field& f = *c.field;
    Node* field = engine.CreateNode("Terreno");
    field->SetPosition({f.origin, 0, f.origin});
    auto* t = field->AddComponent<TerrainCollider>();
    t->width = t->depth = f.count;
    t->size = {f.spacing * (f.count - 1), 0, f.spacing * (f.count - 1)};
    for (int j = 0; j < f.count; ++j)
      for (int i = 0; i < f.count; ++i) t->heights.push_back(f.At(i, j));
    // A bike's front wheel: light, pressed down by the frame, rolling.
    float gx, gz;
    const float h0 = f.Ground(c.start.x, c.start.z, &gx, &gz);
    const Vec3 up = glm::normalize(Vec3(-gx, 1, -gz));
    RigidBody* wheel = Sphere("Wheel", Vec3(c.start.x, h0, c.start.z) + up * r, 2, r);
    wheel->maxAngularVelocity = 200;
    const Vec3 v = c.velocity + Vec3(0, gx * c.velocity.x + gz * c.velocity.z, 0);
    wheel->SetVelocity(v);
    wheel->SetAngularVelocity(glm::cross(up, glm::normalize(v)) * (glm::length(v) / r));
    float kick = 0, lift = 0;
    for (int i = 0; i < 80; ++i) {
      wheel->AddForce({0, -600, 0});
      Steps(1);
      if (i < 30) continue;  // settling under the load
      const Vec3 p = wheel->node()->Position(), vel = wheel->velocity();
      const float under = f.Ground(p.x, p.z, &gx, &gz);
      const float above = p.y - under - r * std::sqrt(1 + gx * gx + gz * gz);
      lift = std::max(lift, above);
      // Up no faster than the steeper of the faces just behind and ahead of the centre lets it.
      // Counted on the ground only: Bullet now and then drops a sphere's contact on a field for
      // a step, and the climb back out of the ground is no kick from an edge.
      if (above < -0.002f) continue;
      float allowed = -1e9f;
      for (float ahead : {-0.1f, 0.0f, 0.1f}) {
        const Vec3 at = p + glm::normalize(Vec3(vel.x, 0, vel.z)) * ahead;
        f.Ground(at.x, at.z, &gx, &gz);
        allowed = std::max(allowed, gx * vel.x + gz * vel.z);
      }
      kick = std::max(kick, vel.y - allowed);
    }
    EXPECT_LT(kick, 0.2f) << "m/s up";
    EXPECT_LT(lift, 0.01f) << "m off the ground";
    engine.DestroyImmediate(wheel->node());
    engine.DestroyImmediate(field);
  }
}

}  // namespace
}  // namespace zeltest
