/*
 * Builds indexed triangle meshes from simple shapes, merges them into one, and loads them from a
 * short path or a JSON parts list. LoadAsset turns either form into JSON shapes, FromShape checks
 * a shape and calls its builder, ApplyFlatUV adjusts the texture coordinates and, for a parts
 * list, Combine bakes the placed parts together. The builders share one order: emit vertices with
 * normals, let FixWinding match the triangles to them, rotate with Orient if an axis can be asked
 * for, then call MarkChanged so that bounds and version fit the final positions.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "platform/core/Engine.h"

namespace zel {

namespace {

constexpr float kPi = 3.14159265358979f;

// Builders emit triangles in any order; this puts every triangle's winding in line with its
// vertex normals so that culling never depends on how a builder walked its surface.
void FixWinding(Mesh& m, size_t firstIndex = 0) {
  for (size_t i = firstIndex; i + 2 < m.indices.size(); i += 3) {
    const Vertex& a = m.vertices[m.indices[i]];
    const Vertex& b = m.vertices[m.indices[i + 1]];
    const Vertex& c = m.vertices[m.indices[i + 2]];
    // The dot product compares the side given by the corner order with the side given by the
    // vertex normals. When it is negative, swapping two corners reverses the order. Normals must
    // therefore be set before this runs.
    Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    if (glm::dot(face, a.normal + b.normal + c.normal) < 0.0f) std::swap(m.indices[i + 1], m.indices[i + 2]);
  }
}

// Does nothing when the asked axis is the built one. The table covers meshes built along y or z,
// the two that the builders use. For example, a turn of -90 degrees about z takes +y to +x.
void Orient(Mesh& m, Axis axis, Axis built) {
  if (axis == built) return;
  Quat q(1, 0, 0, 0);
  // Rotations taking the built axis to the asked one (proper rotations keep the winding).
  auto to = [](Axis from, Axis a) -> Quat {
    if (from == Axis::Y && a == Axis::X) return AngleAxis(-90, Vec3(0, 0, 1));
    if (from == Axis::Y && a == Axis::Z) return AngleAxis(90, Vec3(1, 0, 0));
    if (from == Axis::Z && a == Axis::X) return AngleAxis(90, Vec3(0, 1, 0));
    if (from == Axis::Z && a == Axis::Y) return AngleAxis(-90, Vec3(1, 0, 0));
    return Quat(1, 0, 0, 0);
  };
  q = to(built, axis);
  for (auto& v : m.vertices) {
    v.position = q * v.position;
    v.normal = q * v.normal;
  }
}

uint32_t Add(Mesh& m, const Vec3& p, const Vec3& n, const Vec2& uv) {
  m.vertices.push_back({p, n, uv});
  return static_cast<uint32_t>(m.vertices.size() - 1);
}

void Tri(Mesh& m, uint32_t a, uint32_t b, uint32_t c) {
  m.indices.insert(m.indices.end(), {a, b, c});
}

void Quad(Mesh& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  Tri(m, a, b, c);
  Tri(m, a, c, d);
}

// A disc cap at height h along y facing `up` (+1 or -1).
void Cap(Mesh& m, float radius, float h, float up, int segments) {
  // The cap has its own vertices because its normals differ from those of the wall. Both caps are
  // emitted in the same direction, so the caller has to run FixWinding.
  uint32_t centre = Add(m, Vec3(0, h, 0), Vec3(0, up, 0), Vec2(0.5f));
  uint32_t first = static_cast<uint32_t>(m.vertices.size());
  for (int i = 0; i <= segments; ++i) {
    float a = 2 * kPi * i / segments;
    Add(m, Vec3(radius * std::cos(a), h, radius * std::sin(a)), Vec3(0, up, 0),
        Vec2(0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)));
  }
  for (int i = 0; i < segments; ++i) Tri(m, centre, first + i, first + i + 1);
}

float Cross2(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

bool PointInTri(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  float d1 = Cross2(b - a, p - a), d2 = Cross2(c - b, p - b), d3 = Cross2(a - c, p - c);
  // A point on an edge gives a zero, which is neither sign, so it counts as inside; either winding
  // of the triangle works.
  bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

// Ear clipping of a simple polygon given counter-clockwise; returns index triples.
std::vector<uint32_t> Triangulate(const std::vector<Vec2>& poly) {
  // A simple polygon of n corners gives n - 2 triangles: with 5, two ears are cut in the loop and
  // the last three corners are added after it.
  std::vector<uint32_t> out, idx(poly.size());
  for (size_t i = 0; i < poly.size(); ++i) idx[i] = static_cast<uint32_t>(i);
  size_t guard = 0;
  while (idx.size() > 3 && guard++ < poly.size() * poly.size()) {
    bool clipped = false;
    for (size_t i = 0; i < idx.size(); ++i) {
      uint32_t a = idx[(i + idx.size() - 1) % idx.size()], b = idx[i], c = idx[(i + 1) % idx.size()];
      // Also skips straight corners, whose triangle would have no area.
      if (Cross2(poly[b] - poly[a], poly[c] - poly[b]) <= 0) continue;  // reflex corner
      bool inside = false;
      for (uint32_t o : idx)
        if (o != a && o != b && o != c && PointInTri(poly[o], poly[a], poly[b], poly[c])) {
          inside = true;
          break;
        }
      if (inside) continue;
      out.insert(out.end(), {a, b, c});
      idx.erase(idx.begin() + static_cast<long>(i));
      clipped = true;
      break;
    }
    if (!clipped) break;  // self-intersecting outline: keep what was clipped
  }
  if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
  return out;
}

// "uv": [u, v] gives every vertex of a shape one texture coordinate, so a whole part samples a
// single texel (the paint palette's rows).
std::string ApplyFlatUV(Mesh& m, const nlohmann::json& shape) {
  // Returns an error text, or an empty string when done or when neither field is given.
  if (shape.contains("uv") && shape.contains("uvRect")) return "'uv' and 'uvRect' exclude each other";
  if (shape.contains("uvRect")) {
    // The part's own 0..1 coordinates squeezed into one rectangle of the texture (an area of an atlas).
    const auto& r = shape["uvRect"];
    if (!r.is_array() || r.size() != 4) return "'uvRect' must be [u0, v0, u1, v1]";
    float q[4];
    for (size_t i = 0; i < 4; ++i) {
      if (!r[i].is_number() || !std::isfinite(r[i].get<float>())) return "'uvRect' must be [u0, v0, u1, v1]";
      q[i] = r[i].get<float>();
    }
    // With [0.5, 0, 1, 0.25], the coordinate (0.5, 0.5) becomes (0.75, 0.125). Giving u0 above u1
    // mirrors the part's image.
    for (auto& v : m.vertices) v.uv = Vec2(q[0] + v.uv.x * (q[2] - q[0]), q[1] + v.uv.y * (q[3] - q[1]));
    return "";
  }
  if (!shape.contains("uv")) return "";
  const auto& uv = shape["uv"];
  if (!uv.is_array() || uv.size() != 2 || !uv[0].is_number() || !uv[1].is_number()) return "'uv' must be [u, v]";
  Vec2 t(uv[0].get<float>(), uv[1].get<float>());
  for (auto& v : m.vertices) v.uv = t;
  return "";
}

Result<Axis> ParseAxis(const nlohmann::json& j, Axis def) {
  if (j.is_null()) return def;
  if (!j.is_string()) return Error{"'axis' must be \"x\", \"y\" or \"z\""};
  std::string s = j.get<std::string>();
  if (s == "x") return Axis::X;
  if (s == "y") return Axis::Y;
  if (s == "z") return Axis::Z;
  return Error{"'axis' must be \"x\", \"y\" or \"z\", not '" + s + "'"};
}

Result<Vec3> ParseVec3(const nlohmann::json& j, Vec3 def, const char* key) {
  if (j.is_null()) return def;
  // One number fills all three components, so a scale of 2 means (2, 2, 2).
  if (j.is_number()) return Vec3(j.get<float>());
  if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
    return Error{std::string("'") + key + "' must be [x, y, z]"};
  return Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
}

Result<std::vector<Vec2>> ParsePoints(const nlohmann::json& j) {
  if (!j.is_array() || j.size() < 2) return Error{"'points' must be a list of at least two [a, b] pairs"};
  std::vector<Vec2> out;
  for (auto& p : j) {
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
      return Error{"'points' must be a list of [a, b] pairs"};
    out.emplace_back(p[0].get<float>(), p[1].get<float>());
  }
  return out;
}

// "0.3" -> number, "1,2,3" -> [1,2,3], "0,0;1,0" -> [[0,0],[1,0]], else a string.
nlohmann::json ParseQueryValue(const std::string& s) {
  auto number = [](const std::string& t, nlohmann::json& out) {
    if (t.empty()) return false;
    char* end = nullptr;
    float v = std::strtof(t.c_str(), &end);
    if (end != t.c_str() + t.size()) return false;
    out = v;
    return true;
  };
  // Splits at sep; one item that is no number fails the whole list. An empty item between two
  // separators does so too, while a separator at the very end adds nothing.
  auto list = [&](const std::string& t, char sep, nlohmann::json& out) {
    out = nlohmann::json::array();
    std::stringstream ss(t);
    std::string item;
    while (std::getline(ss, item, sep)) {
      nlohmann::json v;
      if (!number(item, v)) return false;
      out.push_back(v);
    }
    return true;
  };
  nlohmann::json v;
  if (number(s, v)) return v;
  // Tested before the comma, because a list of pairs contains both signs.
  if (s.find(';') != std::string::npos) {
    nlohmann::json arr = nlohmann::json::array();
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, ';')) {
      nlohmann::json pair;
      if (!list(item, ',', pair)) return s;
      arr.push_back(pair);
    }
    return arr;
  }
  if (s.find(',') != std::string::npos && list(s, ',', v)) return v;
  return s;
}

}  // namespace

void Mesh::RecalculateBounds() {
  bounds_ = Bounds{};
  for (auto& v : vertices) bounds_.Encapsulate(v.position);
}

// The cross products are added without normalising, so a face weighs in by its area. Triangles
// that share a vertex are smoothed together; separate vertices at the same place keep separate
// normals. The version is not raised here; MarkChanged does that.
void Mesh::RecalculateNormals() {
  for (auto& v : vertices) v.normal = Vec3(0);
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    Vertex &a = vertices[indices[i]], &b = vertices[indices[i + 1]], &c = vertices[indices[i + 2]];
    Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
    a.normal += n;
    b.normal += n;
    c.normal += n;
  }
  for (auto& v : vertices) {
    v.normal = Normalise(v.normal);
    if (v.normal == Vec3(0)) v.normal = kUp;
  }
}

// Call after editing vertices or indices. After ReleaseVertexData there are no vertices left to
// measure, so a call then would reset the bounds.
void Mesh::MarkChanged() {
  RecalculateBounds();
  ++version_;
}

// The index range is written down first: without a sub-mesh, GetSubMesh derives the count from
// indices, which is about to be emptied. Swapping with a temporary gives the memory back, which
// clear() would not. The bounds are kept.
void Mesh::ReleaseVertexData() {
  if (submeshes.empty()) submeshes.push_back({0, static_cast<unsigned>(indices.size())});
  std::vector<Vertex>().swap(vertices);
  std::vector<uint32_t>().swap(indices);
}

// A mesh with no list counts as one range over all its indices, whatever i is. An index past the
// end of the list gives a default SubMesh.
SubMesh Mesh::GetSubMesh(size_t i) const {
  if (submeshes.empty()) return {0, static_cast<unsigned>(indices.size())};
  return i < submeshes.size() ? submeshes[i] : SubMesh{};
}

std::unique_ptr<Mesh> Mesh::Box(const Vec3& size) {
  auto m = std::make_unique<Mesh>();
  Vec3 h = size * 0.5f;
  const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; ++a) {
    for (float s : {1.0f, -1.0f}) {
      // Seen from outside, u runs to the viewer's right and v up (+z up on the top and bottom).
      Vec3 n = axes[a] * s, v = a == 1 ? Vec3(0, 0, 1) : Vec3(0, 1, 0), u = glm::cross(n, v);
      Vec3 c = n * h, hu = u * h, hv = v * h;
      uint32_t i0 = Add(*m, c - hu - hv, n, {0, 0});
      uint32_t i1 = Add(*m, c + hu - hv, n, {1, 0});
      uint32_t i2 = Add(*m, c + hu + hv, n, {1, 1});
      uint32_t i3 = Add(*m, c - hu + hv, n, {0, 1});
      // For a positive size this order runs against the normal: with n = +x and v = +y, u is +z
      // and u x v is -x. FixWinding below swaps those triangles.
      Quad(*m, i0, i1, i2, i3);
    }
  }
  FixWinding(*m);
  m->MarkChanged();
  return m;
}

// Turns a profile of (radius, height) points about y. A profile running upward gets outward
// normals; one running downward gets inward ones, and the triangles follow the normals. Fewer than
// two points give an empty mesh.
std::unique_ptr<Mesh> Mesh::Lathe(const std::vector<Vec2>& profile, int segments, Axis axis) {
  auto m = std::make_unique<Mesh>();
  segments = std::max(3, segments);
  size_t n = profile.size();
  if (n < 2) return m;
  std::vector<float> along(n, 0.0f);
  // Length along the profile up to each point, so that v is spread by distance and not by point
  // number.
  for (size_t i = 1; i < n; ++i) along[i] = along[i - 1] + glm::length(profile[i] - profile[i - 1]);
  float total = along.back() > 0 ? along.back() : 1.0f;
  for (size_t i = 0; i < n; ++i) {
    // Inner points take the direction between both neighbours, which smooths the profile; end
    // points use their one neighbour. The direction (0, 1) turns into the normal (1, 0), straight
    // outward.
    Vec2 t = profile[std::min(i + 1, n - 1)] - profile[i > 0 ? i - 1 : 0];
    Vec2 pn = glm::length(t) > 0 ? glm::normalize(Vec2(t.y, -t.x)) : Vec2(1, 0);
    // One vertex more than segments: the last repeats the first position with u = 1 instead of 0,
    // so the texture does not run backwards across the seam.
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * kPi * s / segments;
      Vec3 dir(std::cos(a), 0, std::sin(a));
      Vec3 p = dir * profile[i].x + Vec3(0, profile[i].y, 0);
      Vec3 nn = Normalise(dir * pn.x + Vec3(0, pn.y, 0));
      Add(*m, p, nn, Vec2(static_cast<float>(s) / segments, along[i] / total));
    }
  }
  uint32_t row = static_cast<uint32_t>(segments + 1);
  for (uint32_t i = 0; i + 1 < n; ++i)
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s)
      Quad(*m, i * row + s, i * row + s + 1, (i + 1) * row + s + 1, (i + 1) * row + s);
  // Drop triangles collapsed on the axis (poles of spheres and capsules).
  std::vector<uint32_t> kept;
  for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
    const Vec3 &a = m->vertices[m->indices[i]].position, &b = m->vertices[m->indices[i + 1]].position,
               &c = m->vertices[m->indices[i + 2]].position;
    // The cross product's length is twice the triangle's area. At a point of radius 0 the whole
    // ring falls together, so one triangle of each quad there has two equal corners.
    if (glm::length(glm::cross(b - a, c - a)) > 1e-12f) kept.insert(kept.end(), m->indices.begin() + i, m->indices.begin() + i + 3);
  }
  m->indices = std::move(kept);
  FixWinding(*m);
  Orient(*m, axis, Axis::Y);
  m->MarkChanged();
  return m;
}

std::unique_ptr<Mesh> Mesh::Cylinder(float radius, float length, int segments, Axis axis) {
  // Clamped here as well as in Lathe, because Cap gets the same count and its rim has to match the
  // wall.
  segments = std::max(3, segments);
  float h = length * 0.5f;
  auto m = Lathe({{radius, -h}, {radius, h}}, segments, Axis::Y);
  // Must run before the caps are added, or their normals would be flattened too.
  for (auto& v : m->vertices) v.normal = Normalise(Vec3(v.position.x, 0, v.position.z));
  Cap(*m, radius, h, 1.0f, segments);
  Cap(*m, radius, -h, -1.0f, segments);
  FixWinding(*m);
  Orient(*m, axis, Axis::Y);
  m->MarkChanged();
  return m;
}

// length is the total, ends included: radius 0.5 and length 2 give c = 0.5, the half length of the
// straight part, and tips at y = -1 and 1. A length below twice the radius gives c = 0, a sphere
// of the given radius.
std::unique_ptr<Mesh> Mesh::Capsule(float radius, float length, int segments, Axis axis) {
  segments = std::max(4, segments);
  float c = std::max(0.0f, length * 0.5f - radius);
  int rings = std::max(2, segments / 2);
  std::vector<Vec2> profile;
  for (int i = 0; i <= rings; ++i) {
    float a = -kPi / 2 + (kPi / 2) * i / rings;
    profile.emplace_back(radius * std::cos(a), -c + radius * std::sin(a));
  }
  for (int i = 0; i <= rings; ++i) {
    float a = (kPi / 2) * i / rings;
    profile.emplace_back(radius * std::cos(a), c + radius * std::sin(a));
  }
  auto m = Lathe(profile, segments, Axis::Y);
  // Exact normals: from the nearest point of the inner segment.
  for (auto& v : m->vertices) {
    Vec3 core(0, Clamp(v.position.y, -c, c), 0);
    // Within the straight part core has the vertex's own height, so the normal is level; beyond it
    // the normal points away from the centre of that end.
    Vec3 n = Normalise(v.position - core);
    if (n != Vec3(0)) v.normal = n;
  }
  Orient(*m, axis, Axis::Y);
  m->MarkChanged();
  return m;
}

std::unique_ptr<Mesh> Mesh::Sphere(float radius, int segments, int rings) {
  rings = std::max(2, rings);
  std::vector<Vec2> profile;
  for (int i = 0; i <= rings; ++i) {
    // From -90 to 90 degrees, so the profile runs upward as Lathe needs for outward normals.
    float a = -kPi / 2 + kPi * i / rings;
    profile.emplace_back(radius * std::cos(a), radius * std::sin(a));
  }
  auto m = Lathe(profile, segments, Axis::Y);
  for (auto& v : m->vertices) {
    Vec3 n = Normalise(v.position);
    if (n != Vec3(0)) v.normal = n;
  }
  m->MarkChanged();
  return m;
}

// The ring lies in the xz plane around y before Orient: major is the distance from the centre to
// the middle of the tube, minor the tube's own radius. Both loops repeat their first row at the
// end so that u and v reach 1.
std::unique_ptr<Mesh> Mesh::Torus(float major, float minor, int segments, int sides, Axis axis) {
  auto m = std::make_unique<Mesh>();
  segments = std::max(3, segments);
  sides = std::max(3, sides);
  for (int s = 0; s <= segments; ++s) {
    float a = 2 * kPi * s / segments;
    Vec3 radial(std::cos(a), 0, std::sin(a));
    for (int k = 0; k <= sides; ++k) {
      float b = 2 * kPi * k / sides;
      Vec3 n = radial * std::cos(b) + kUp * std::sin(b);
      Add(*m, radial * major + n * minor, n, Vec2(static_cast<float>(s) / segments, static_cast<float>(k) / sides));
    }
  }
  uint32_t row = static_cast<uint32_t>(sides + 1);
  for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s)
    for (uint32_t k = 0; k < static_cast<uint32_t>(sides); ++k)
      Quad(*m, s * row + k, (s + 1) * row + k, (s + 1) * row + k + 1, s * row + k + 1);
  FixWinding(*m);
  Orient(*m, axis, Axis::Y);
  m->MarkChanged();
  return m;
}

// The outline lies in the xy plane and is drawn out along z, half of depth to each side. If fewer
// than three points are left after dropping a closing repeat, the mesh is empty.
std::unique_ptr<Mesh> Mesh::Extrude(const std::vector<Vec2>& outlineIn, float depth, Axis axis) {
  auto m = std::make_unique<Mesh>();
  std::vector<Vec2> outline = outlineIn;
  if (outline.size() >= 2 && outline.front() == outline.back()) outline.pop_back();
  if (outline.size() < 3) return m;
  float area = 0;
  // Twice the signed area; negative means clockwise. Triangulate and the side normals need
  // counter-clockwise order, in which the unit square sums to 2.
  for (size_t i = 0; i < outline.size(); ++i) area += Cross2(outline[i], outline[(i + 1) % outline.size()]);
  if (area < 0) std::reverse(outline.begin(), outline.end());
  float h = depth * 0.5f;
  Bounds b2;
  for (auto& p : outline) b2.Encapsulate(Vec3(p, 0));
  Vec3 sz = glm::max(b2.Size(), Vec3(1e-6f));
  auto uvOf = [&](Vec2 p) { return Vec2((p.x - b2.min.x) / sz.x, (p.y - b2.min.y) / sz.y); };
  // Sides: one flat quad per edge, normals outward for a counter-clockwise outline.
  for (size_t i = 0; i < outline.size(); ++i) {
    Vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
    Vec2 e = b - a;
    if (glm::length(e) <= 0) continue;
    // The edge (1, 0) along the bottom gives (0, -1), which points out.
    Vec3 n = Normalise(Vec3(e.y, -e.x, 0));
    uint32_t i0 = Add(*m, Vec3(a, -h), n, {0, 0});
    uint32_t i1 = Add(*m, Vec3(b, -h), n, {1, 0});
    uint32_t i2 = Add(*m, Vec3(b, h), n, {1, 1});
    uint32_t i3 = Add(*m, Vec3(a, h), n, {0, 1});
    Quad(*m, i0, i1, i2, i3);
  }
  auto tris = Triangulate(outline);
  for (float side : {-1.0f, 1.0f}) {
    uint32_t first = static_cast<uint32_t>(m->vertices.size());
    for (auto& p : outline) Add(*m, Vec3(p, h * side), Vec3(0, 0, side), uvOf(p));
    for (size_t i = 0; i + 2 < tris.size(); i += 3) Tri(*m, first + tris[i], first + tris[i + 1], first + tris[i + 2]);
  }
  FixWinding(*m);
  Orient(*m, axis, Axis::Z);
  m->MarkChanged();
  return m;
}

std::unique_ptr<Mesh> Mesh::Plane(float width, float depth) {
  auto m = std::make_unique<Mesh>();
  float w = width * 0.5f, d = depth * 0.5f;
  uint32_t a = Add(*m, {-w, 0, -d}, kUp, {0, 0}), b = Add(*m, {w, 0, -d}, kUp, {1, 0});
  uint32_t c = Add(*m, {w, 0, d}, kUp, {1, 1}), e = Add(*m, {-w, 0, d}, kUp, {0, 1});
  Quad(*m, a, b, c, e);
  FixWinding(*m);
  m->MarkChanged();
  return m;
}

// Bakes each part's transform into copies of its vertices. The part meshes are not owned and must
// stay alive and keep their vertex data until this returns. Parts with no mesh or a negative slot
// are left out.
std::unique_ptr<Mesh> Mesh::Combine(const std::vector<Part>& parts) {
  auto m = std::make_unique<Mesh>();
  // Sub-mesh s of a part lands in slot part.slot + s; triangles are gathered slot by slot.
  size_t slots = 1;
  for (const Part& p : parts)
    if (p.mesh && p.slot >= 0) slots = std::max(slots, static_cast<size_t>(p.slot) + p.mesh->SubMeshCount());
  std::vector<uint32_t> bases(parts.size(), 0);
  for (size_t i = 0; i < parts.size(); ++i) {
    const Part& p = parts[i];
    if (!p.mesh || p.slot < 0) continue;
    bases[i] = static_cast<uint32_t>(m->vertices.size());
    // The inverse transpose keeps normals square to the surface under uneven scale.
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(p.transform)));
    for (const Vertex& v : p.mesh->vertices)
      m->vertices.push_back({Vec3(p.transform * Vec4(v.position, 1)), Normalise(nm * v.normal), v.uv});
  }
  std::vector<SubMesh> subs(slots);
  for (size_t slot = 0; slot < slots; ++slot) {
    subs[slot].firstIndex = static_cast<unsigned>(m->indices.size());
    for (size_t i = 0; i < parts.size(); ++i) {
      const Part& p = parts[i];
      if (!p.mesh || p.slot < 0 || slot < static_cast<size_t>(p.slot)) continue;
      size_t s = slot - static_cast<size_t>(p.slot);
      if (s >= p.mesh->SubMeshCount()) continue;
      SubMesh sm = p.mesh->GetSubMesh(s);
      // A negative determinant, as from a scale of (-1, 1, 1), turns the triangles inside out;
      // swapping two corners turns them back.
      bool mirrored = glm::determinant(glm::mat3(p.transform)) < 0;
      // Takes whole triangles that lie in both the range and the index list. Widening firstIndex
      // first keeps the sum from wrapping as unsigned.
      for (size_t k = sm.firstIndex; k + 3 <= size_t{sm.firstIndex} + sm.indexCount && k + 3 <= p.mesh->indices.size(); k += 3) {
        uint32_t a = p.mesh->indices[k], b = p.mesh->indices[k + 1], c = p.mesh->indices[k + 2];
        if (mirrored) std::swap(b, c);
        m->indices.insert(m->indices.end(), {bases[i] + a, bases[i] + b, bases[i] + c});
      }
    }
    subs[slot].indexCount = static_cast<unsigned>(m->indices.size()) - subs[slot].firstIndex;
  }
  // One slot needs no list, since GetSubMesh then covers the whole mesh.
  if (slots > 1) m->submeshes = subs;
  m->MarkChanged();
  return m;
}

// Checks the shape's field names, then the values its kind uses, then calls the builder. Placement
// and texture fields are accepted for every kind but not applied here.
Result<std::unique_ptr<Mesh>> Mesh::FromShape(const nlohmann::json& j) {
  if (!j.is_object()) return Error{"a shape must be a JSON object"};
  if (!j.contains("kind") || !j["kind"].is_string()) return Error{"a shape needs \"kind\""};
  std::string kind = j["kind"].get<std::string>();
  static const std::map<std::string, std::set<std::string>> allowed = {
      {"box", {"size"}},
      {"cylinder", {"radius", "length", "segments", "axis"}},
      {"capsule", {"radius", "length", "segments", "axis"}},
      {"sphere", {"radius", "segments", "rings"}},
      {"torus", {"major", "minor", "segments", "sides", "axis"}},
      {"lathe", {"points", "segments", "axis"}},
      {"extrude", {"points", "depth", "axis"}},
      {"plane", {"width", "depth"}},
  };
  auto it = allowed.find(kind);
  if (it == allowed.end()) return Error{"unknown shape kind '" + kind + "'"};
  static const std::set<std::string> placement = {"kind", "position", "rotation", "scale", "slot", "uv", "uvRect"};
  // An unknown name is an error, so a misspelt field does not quietly fall back to a default.
  for (auto& [k, v] : j.items())
    if (!it->second.count(k) && !placement.count(k)) return Error{"shape '" + kind + "' has no field '" + k + "'"};
  auto num = [&](const char* key, float def) -> Result<float> {
    if (!j.contains(key)) return def;
    if (!j[key].is_number()) return Error{std::string("'") + key + "' must be a number"};
    float v = j[key].get<float>();
    // Checked after the conversion to float; it also stops the inf and nan that a mesh: path can
    // carry through strtof.
    if (!std::isfinite(v)) return Error{std::string("'") + key + "' must be finite"};
    return v;
  };
  auto count = [&](const char* key, int def) -> Result<int> {
    auto v = num(key, static_cast<float>(def));
    if (!v) return Error{v.error()};
    // The limits are tested before the fraction is cut: 12.7 becomes 12, while 2.9 is refused.
    if (v.value() < 3 || v.value() > 512) return Error{std::string("'") + key + "' must be 3..512"};
    return static_cast<int>(v.value());
  };
  auto axisOf = [&](Axis def) { return ParseAxis(j.contains("axis") ? j["axis"] : nlohmann::json(), def); };
// Expands to two statements and declares var in the current scope, so it needs braces around it.
// The return leaves FromShape.
#define ZEL_TRY(var, expr) \
  auto var = (expr);       \
  if (!var) return Error{var.error()};
  if (kind == "box") {
    ZEL_TRY(size, ParseVec3(j.contains("size") ? j["size"] : nlohmann::json(), Vec3(1), "size"));
    return Box(size.value());
  }
  if (kind == "plane") {
    ZEL_TRY(w, num("width", 1));
    ZEL_TRY(d, num("depth", 1));
    return Plane(w.value(), d.value());
  }
  if (kind == "sphere") {
    ZEL_TRY(r, num("radius", 0.5f));
    ZEL_TRY(seg, count("segments", 24));
    ZEL_TRY(rings, count("rings", 12));
    return Sphere(r.value(), seg.value(), rings.value());
  }
  if (kind == "cylinder" || kind == "capsule") {
    ZEL_TRY(r, num("radius", 0.5f));
    ZEL_TRY(len, num("length", kind == "capsule" ? 2.0f : 1.0f));
    ZEL_TRY(seg, count("segments", kind == "capsule" ? 16 : 24));
    ZEL_TRY(ax, axisOf(Axis::Y));
    return kind == "cylinder" ? Cylinder(r.value(), len.value(), seg.value(), ax.value())
                              : Capsule(r.value(), len.value(), seg.value(), ax.value());
  }
  if (kind == "torus") {
    ZEL_TRY(R, num("major", 0.5f));
    ZEL_TRY(r, num("minor", 0.1f));
    ZEL_TRY(seg, count("segments", 32));
    ZEL_TRY(sides, count("sides", 12));
    ZEL_TRY(ax, axisOf(Axis::Y));
    return Torus(R.value(), r.value(), seg.value(), sides.value(), ax.value());
  }
  if (!j.contains("points")) return Error{"shape '" + kind + "' needs \"points\""};
  ZEL_TRY(pts, ParsePoints(j["points"]));
  if (kind == "lathe") {
    ZEL_TRY(seg, count("segments", 24));
    ZEL_TRY(ax, axisOf(Axis::Y));
    return Lathe(pts.value(), seg.value(), ax.value());
  }
  if (pts.value().size() < 3) return Error{"an extrusion needs at least three points"};
  ZEL_TRY(depth, num("depth", 0.1f));
  ZEL_TRY(ax, axisOf(Axis::Z));
  return Extrude(pts.value(), depth.value(), ax.value());
#undef ZEL_TRY
}

Result<std::unique_ptr<Mesh>> Mesh::LoadAsset(Engine& engine, const std::string& path) {
  constexpr std::string_view scheme = "mesh:";
  if (path.rfind(scheme, 0) == 0) {
    std::string rest = path.substr(scheme.size());
    // "mesh:cylinder?radius=0.3&axis=z" becomes {"kind": "cylinder", "radius": 0.3, "axis": "z"},
    // the same object a parts entry would hold.
    nlohmann::json shape = nlohmann::json::object();
    size_t q = rest.find('?');
    shape["kind"] = rest.substr(0, q);
    if (q != std::string::npos) {
      std::stringstream ss(rest.substr(q + 1));
      std::string kv;
      while (std::getline(ss, kv, '&')) {
        size_t eq = kv.find('=');
        if (eq == std::string::npos || eq == 0) return Error{path + ": expected key=value, got '" + kv + "'"};
        shape[kv.substr(0, eq)] = ParseQueryValue(kv.substr(eq + 1));
      }
    }
    auto r = FromShape(shape);
    if (!r) return Error{path + ": " + r.error()};
    if (auto e = ApplyFlatUV(*r.value(), shape); !e.empty()) return Error{path + ": " + e};
    return r;
  }
  auto text = engine.assets().ReadText(path);
  if (!text) return Error{text.error()};
  auto j = nlohmann::json::parse(text.value(), nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("parts") || !j["parts"].is_array())
    return Error{path + ": expected a JSON object with a \"parts\" list"};
  for (auto& [k, v] : j.items())
    if (k != "parts") return Error{path + ": unknown field '" + k + "'"};
  // Part holds bare pointers, so owned keeps the meshes alive until Combine has copied them.
  // Moving a unique_ptr does not move the mesh behind it.
  std::vector<std::unique_ptr<Mesh>> owned;
  std::vector<Part> parts;
  for (size_t i = 0; i < j["parts"].size(); ++i) {
    const auto& pj = j["parts"][i];
    std::string where = path + ": parts[" + std::to_string(i) + "]: ";
    auto mesh = FromShape(pj);
    if (!mesh) return Error{where + mesh.error()};
    if (auto e = ApplyFlatUV(*mesh.value(), pj); !e.empty()) return Error{where + e};
    // value() throws on anything that is not an object; FromShape above has already refused those.
    auto pos = ParseVec3(pj.value("position", nlohmann::json()), Vec3(0), "position");
    auto rot = ParseVec3(pj.value("rotation", nlohmann::json()), Vec3(0), "rotation");
    auto scl = ParseVec3(pj.value("scale", nlohmann::json()), Vec3(1), "scale");
    if (!pos) return Error{where + pos.error()};
    if (!rot) return Error{where + rot.error()};
    if (!scl) return Error{where + scl.error()};
    int slot = 0;
    if (pj.contains("slot")) {
      if (!pj["slot"].is_number_integer() || pj["slot"].get<int>() < 0 || pj["slot"].get<int>() > 63)
        return Error{where + "'slot' must be an integer 0..63"};
      slot = pj["slot"].get<int>();
    }
    parts.push_back({mesh.value().get(), TRS(pos.value(), Euler(rot.value()), scl.value()), slot});
    owned.push_back(std::move(mesh.value()));
  }
  return Combine(parts);
}

}  // namespace zel
