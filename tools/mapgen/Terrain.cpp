/*
 * Turns a height field into ground queries and scene nodes. Sample is the base: Range scans a
 * rectangle with it, and Segment uses it at both ends of a box to find slope and height.
 * TerrainNode writes the same grid out as collider data, so the field has to be filled before
 * props are placed or the node is built.
 */
#include <algorithm>
#include <cmath>

#include "Maps.h"

namespace mapgen {

namespace {
constexpr float kRad2Deg = 57.29578f;
}

float HeightField::Sample(float x, float z) const {
  float fx = (x - originX) / spacing, fz = (z - originZ) / spacing;
  // The last cell starts at width - 2 because the formulas read the point after it; positions off
  // the grid take the height of its border.
  int i = std::clamp(static_cast<int>(std::floor(fx)), 0, width - 2);
  int j = std::clamp(static_cast<int>(std::floor(fz)), 0, depth - 2);
  float u = std::clamp(fx - i, 0.0f, 1.0f), v = std::clamp(fz - j, 0.0f, 1.0f);
  float h00 = At(i, j), h10 = At(i + 1, j), h01 = At(i, j + 1), h11 = At(i + 1, j + 1);
  // Two planes meet on the diagonal u + v = 1. With h00 = 0, h10 = 1, h01 = 1 and h11 = 4, the
  // middle of the cell gives 1 from either formula, so there is no step between them.
  if (u + v <= 1.0f) return h00 + u * (h10 - h00) + v * (h01 - h00);
  return h11 + (1 - u) * (h01 - h11) + (1 - v) * (h10 - h11);
}

void HeightField::Range(float x0, float z0, float x1, float z1, float& lo, float& hi) const {
  lo = 1e9f;
  hi = -1e9f;
  // The small tolerance keeps the far edge when the steps add up inexactly, and std::min pulls
  // such a sample back inside the rectangle.
  for (float x = x0; x <= x1 + 0.01f; x += 1.0f)
    for (float z = z0; z <= z1 + 0.01f; z += 1.0f) {
      float y = Sample(std::min(x, x1), std::min(z, z1));
      lo = std::min(lo, y);
      hi = std::max(hi, y);
    }
}

json Segment(const std::string& name, const HeightField& hf, float x0, float z0, float x1, float z1, float width,
             float thick, float lift, const std::string& material, bool collider, float lod) {
  float y0 = hf.Sample(x0, z0), y1 = hf.Sample(x1, z1);
  float dx = x1 - x0, dz = z1 - z0, dy = y1 - y0;
  float flat = std::sqrt(dx * dx + dz * dz);
  float len = std::sqrt(flat * flat + dy * dy);
  float yaw = std::atan2(dx, dz) * kRad2Deg;
  // A positive turn about x dips the +z end, so a climb needs the minus: 1 m up over 1 m flat
  // gives -45.
  float pitch = -std::atan2(dy, flat) * kRad2Deg;
  // The centre sits half the thickness below the top, along the tilted up axis (close to vertical).
  V3 mid{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f + lift - thick * 0.5f, (z0 + z1) * 0.5f};
  return Block(name, mid, {pitch, yaw, 0}, {width, thick, len}, material, collider, lod);
}

json TerrainNode(const HeightField& hf, const std::vector<int>& cellSlots, const std::vector<std::string>& materials,
                 float drawOffset) {
  json heights = json::array();
  for (float v : hf.h) heights.push_back(R(v));
  json n = Node("Terreno", {hf.originX, 0, hf.originZ});
  json mats = json::array();
  for (auto& m : materials) mats.push_back(Mat(m));
  n["components"] = json::array(
      {{{"type", "TerrainCollider"},
        {"material", {{"friction", 1.0}, {"bounciness", 0.0}}},
        {"width", hf.width},
        {"depth", hf.depth},
        {"size", Vec(hf.spacing * (hf.width - 1), 0, hf.spacing * (hf.depth - 1))},
        {"heights", heights}},
       // Static: the renderer cuts it into 64 m patches, so what is behind the camera is not drawn.
       {{"type", "MeshRenderer"}, {"materials", mats}, {"castShadows", false}, {"isStatic", true}},
       {{"type", "TerrainSurface"}, {"cellSlots", cellSlots}, {"uvScale", 0.25}, {"drawOffset", R(drawOffset)}}});
  return n;
}

json RespawnNode(const std::vector<Respawn>& points) {
  json p = json::array(), d = json::array();
  for (auto& r : points) {
    p.push_back(Vec(r.point));
    d.push_back(Vec(0, r.yaw, 0));
  }
  json n = Node("Respawns", {});
  n["components"] = json::array(
      {{{"type", "RespawnData"}, {"gameData", "data/GameData.json"}, {"respawnPoints", p}, {"respawDir", d}}});
  return n;
}

}  // namespace mapgen
