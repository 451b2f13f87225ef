#pragma once
// Small builders of template JSON for map props: nodes, unit boxes scaled to size, renderers,
// colliders, and the writer that puts the files under the generated asset folder.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace mapgen {

using json = nlohmann::ordered_json;

struct V3 {
  float x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

/// Rounded to millimetres so the files stay small and diff-stable.
double R(double v);
json Vec(V3 v);
json Vec(float x, float y, float z);

/// Path of a map material by short name ("grass" -> "materials/map/grass.json").
std::string Mat(const std::string& name);

json Renderer(const std::string& mesh, const std::vector<std::string>& materials, bool isStatic = true,
              bool castShadows = true, float lodDistance = 0);
json BoxCollider(V3 size = {1, 1, 1}, V3 center = {});
json CapsuleCollider(float radius, float height, int direction, V3 center = {});

json Node(const std::string& name, V3 pos, V3 rot = {}, V3 scale = {1, 1, 1});
/// A unit box scaled to `size`, centred at `pos`, with an optional matching collider.
json Block(const std::string& name, V3 pos, V3 rot, V3 size, const std::string& material, bool collider,
           float lod = 0);

/// The twin challenge's marker standing with its centre at `pos`: twin rings that spin, a trigger
/// sphere the bike rides through, and the marker's behaviour.
json ChallengeMarker(V3 pos);

/// Deterministic hash noise in 0..1.
float Hash(int a, int b, int seed);
/// Smooth value noise in -1..1 with features of about one unit.
float ValueNoise(float x, float z, int seed);

/// Writes `j` to outDir/rel, creating folders; false on failure (message on stderr).
bool WriteJson(const std::string& outDir, const std::string& rel, const json& j, bool compact = true);

/// Collects props into groups written as one template each.
struct Group {
  std::string name;
  json children = json::array();
  void Add(json n) { children.push_back(std::move(n)); }
  json Root() const;
};

}  // namespace mapgen
