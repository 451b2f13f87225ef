/*
 * Builds the JSON templates for map props and writes them to disk. Renderer and the collider
 * builders make components, Node and Block wrap them into placed objects, and a Group gathers
 * those objects until Root turns the list into one template for WriteJson. Vectors are rounded
 * through Vec, and optional keys are left out when they hold their default. Hash and ValueNoise
 * keep no state, so equal arguments give equal layouts on every run.
 */
#include "Layout.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace mapgen {

double R(double v) {
  // A float such as 0.1f widens to 0.10000000149, which would be printed in full; rounding as a
  // double brings back 0.1.
  double r = std::round(v * 1000.0) / 1000.0;
  return r == 0.0 ? 0.0 : r;  // no "-0.0" in the files
}

json Vec(V3 v) { return json::array({R(v.x), R(v.y), R(v.z)}); }
json Vec(float x, float y, float z) { return Vec(V3{x, y, z}); }

std::string Mat(const std::string& name) { return "materials/map/" + name + ".json"; }

namespace {
// Props seen by the dozen far off: past this distance a coarser mesh with the same slots is drawn
// (a tree 100 m away is some 30 pixels across; llvmpipe keeps every triangle of a frame in memory).
struct FarVersion {
  const char* mesh;
  const char* far;
  float distance;
};
constexpr FarVersion kFar[] = {{"meshes/map/tree_round.json", "meshes/map/tree_round_far.json", 100},
                               {"meshes/map/tree_pine.json", "meshes/map/tree_pine_far.json", 100},
                               {"meshes/map/tyre_stack.json", "meshes/map/tyre_stack_far.json", 60}};
}  // namespace

json Renderer(const std::string& mesh, const std::vector<std::string>& materials, bool isStatic, bool castShadows,
              float lodDistance) {
  // The order matters: slot numbers in the generated mesh parts index this list, so slot 2 takes
  // the third name.
  json m = json::array();
  for (auto& s : materials) m.push_back(Mat(s));
  json r = {{"type", "MeshRenderer"}, {"mesh", mesh}, {"materials", m}};
  if (isStatic) r["isStatic"] = true;
  if (!castShadows) r["castShadows"] = false;
  if (lodDistance > 0) r["lodDistance"] = lodDistance;
  // The whole path has to match, so generated meshes such as meshes/MAP0/bld_0.json get no far
  // version.
  for (const FarVersion& f : kFar)
    if (mesh == f.mesh) {
      r["farMesh"] = f.far;
      r["farDistance"] = f.distance;
    }
  return r;
}

json BoxCollider(V3 size, V3 center) {
  json c = {{"type", "BoxCollider"}, {"size", Vec(size)}};
  if (center.x != 0 || center.y != 0 || center.z != 0) c["center"] = Vec(center);
  return c;
}

json CapsuleCollider(float radius, float height, int direction, V3 center) {
  return {{"type", "CapsuleCollider"}, {"radius", R(radius)}, {"height", R(height)}, {"direction", direction},
          {"center", Vec(center)}};
}

json Node(const std::string& name, V3 pos, V3 rot, V3 scale) {
  json n = {{"name", name}, {"position", Vec(pos)}};
  if (rot.x != 0 || rot.y != 0 || rot.z != 0) n["rotation"] = Vec(rot);
  if (scale.x != 1 || scale.y != 1 || scale.z != 1) n["scale"] = Vec(scale);
  return n;
}

json Block(const std::string& name, V3 pos, V3 rot, V3 size, const std::string& material, bool collider, float lod) {
  // The size goes in as the node's scale, so the unit mesh and the default 1x1x1 collider share
  // the same factors.
  json n = Node(name, pos, rot, size);
  n["components"] = json::array({Renderer("mesh:box?size=1,1,1", {material}, true, true, lod)});
  if (collider) n["components"].push_back(BoxCollider());
  return n;
}

json ChallengeMarker(V3 pos) {
  json n = Node("DesafioSpot", pos);
  json trigger = {{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 1.6}};
  n["components"] = json::array({Renderer("meshes/map/challenge_marker.json", {"challenge_gold", "challenge_orange"},
                                          false, true),
                                 trigger, {{"type", "TriggerDesafio"}}});
  return n;
}

// Unsigned arithmetic wraps, so negative inputs are well defined. The low 24 bits are divided by
// 0xffffff, which means exactly 1.0 can come out; code that turns the result into an index has to
// allow for that.
float Hash(int a, int b, int seed) {
  uint32_t h = static_cast<uint32_t>(a) * 374761393u + static_cast<uint32_t>(b) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}

// Blends the hashes of the four surrounding grid corners. Flooring instead of truncating keeps
// negative coordinates in the right cell. On a grid corner the result is that corner's hash
// stretched to -1..1, so 0.75 becomes 0.5.
float ValueNoise(float x, float z, int seed) {
  int ix = static_cast<int>(std::floor(x)), iz = static_cast<int>(std::floor(z));
  float fx = x - ix, fz = z - iz;
  auto s = [](float t) { return t * t * (3 - 2 * t); };
  float a = Hash(ix, iz, seed), b = Hash(ix + 1, iz, seed), c = Hash(ix, iz + 1, seed), d = Hash(ix + 1, iz + 1, seed);
  float u = s(fx), v = s(fz);
  return 2.0f * ((a * (1 - u) + b * u) * (1 - v) + (c * (1 - u) + d * u) * v) - 1.0f;
}

bool WriteJson(const std::string& outDir, const std::string& rel, const json& j, bool compact) {
  namespace fs = std::filesystem;
  fs::path p = fs::path(outDir) / rel;
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  std::ofstream f(p, std::ios::binary);
  if (!f) {
    std::cerr << "mapgen: cannot write " << p << "\n";
    return false;
  }
  f << (compact ? j.dump() : j.dump(1)) << "\n";
  return static_cast<bool>(f);
}

json Group::Root() const { return {{"name", name}, {"children", children}}; }

}  // namespace mapgen
