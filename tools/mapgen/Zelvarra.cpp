// Map 0: an open neighbourhood on rolling ground. A grid of streets every 60 m with kerbs,
// markings and crossings; blocks of buildings, a central square, a skate park with ramps,
// parks behind low walls; countryside and hills around the edge.
#include <algorithm>
#include <cmath>
#include <string>

#include "Maps.h"

namespace mapgen {

namespace {

constexpr float kHalf = 240.0f;       // the map spans -240..240 on x and z
constexpr float kStreetEnd = 188.0f;  // streets run between -188 and 188
constexpr float kRoad = 4.0f;         // half width of the roadway (kerb line)
constexpr float kWalk = 8.0f;         // half width of roadway and pavements
// Must stay ascending and 60 m apart: BlockOf compares neighbouring entries, and the block
// builders take x0 + 30 as a block's centre. Seven lines enclose six blocks per axis, a count the
// loops write out as 6.
const float kStreets[] = {-180, -120, -60, 0, 60, 120, 180};

// The cubic has zero slope at both ends, so terrain blended with it shows no crease where a blend
// starts or stops. Smooth(0.25) is 0.15625 and Smooth(0.5) is 0.5.
float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Gives the raw terrain height, evaluated just at the grid points. Props go through
// HeightField::Sample instead, since between grid points this smooth function and the triangles of
// the field differ slightly.
float Ground(float x, float z) {
  float rolling = 2.2f * std::sin(x / 41.0f + 0.7f) * std::sin(z / 53.0f + 0.2f) + 1.6f * std::sin((x - z) / 71.0f) +
                  1.3f * ValueNoise(x / 60.0f, z / 60.0f, 7);
  // The start and the central square lie nearly level.
  float d = std::sqrt(x * x + z * z);
  // A quarter of the rolling remains within 20 m of the origin and the full amount returns at 80
  // m. At 50 m the blend is 0.5, which gives a factor of 0.625.
  rolling *= 0.25f + 0.75f * Smooth((d - 20.0f) / 60.0f);
  // The larger of the two coordinates makes the hills rise on a square ring. They start at 196,
  // past the street ends at 188, and reach full height at 236, where the noise factor of 0.5 to 1
  // leaves 13 to 26 m.
  float r = std::max(std::abs(x), std::abs(z));
  float hills = 26.0f * Smooth((r - 196.0f) / 40.0f) * (0.75f + 0.25f * ValueNoise(x / 25.0f, z / 25.0f, 3));
  return rolling + hills;
}

// Distance from (x, z) to the nearest street centre line, and whether it lies on the street grid.
float StreetDistance(float x, float z) {
  // This value survives in the four corners where both coordinates lie beyond kStreetEnd, so those
  // cells count as far from any street.
  float best = 1e9f;
  for (float s : kStreets) {
    // A street at x = s runs along z, so its length limit is tested on z; the line below does the
    // reverse. For (62, 10) the street at x = 60 wins with a distance of 2.
    if (std::abs(z) <= kStreetEnd) best = std::min(best, std::abs(x - s));
    if (std::abs(x) <= kStreetEnd) best = std::min(best, std::abs(z - s));
  }
  return best;
}

// The values index the material list given to TerrainNode in WriteZelvarra, so both must keep the
// same order.
enum Slot { kGrass = 0, kAsphalt = 1, kPavement = 2, kPaving = 3, kDirt = 4 };
enum BlockKind { kBuildings, kSquare, kSkate, kPark, kHouses };

// The order of the tests decides. The four parks lie on the outer ring and would become kHouses if
// that rule came first. Block (3, 3) covers 0..60 on both axes, block (2, 2) covers -60..0.
BlockKind KindOf(int bx, int bz) {
  if (bx == 3 && bz == 3) return kSquare;
  if (bx == 2 && bz == 2) return kSkate;
  if ((bx == 0 && bz == 4) || (bx == 5 && bz == 1) || (bx == 1 && bz == 0) || (bx == 4 && bz == 5)) return kPark;
  if (bx == 0 || bz == 0 || bx == 5 || bz == 5) return kHouses;
  return kBuildings;
}

// Block (bx, bz) spans kStreets[bx]..kStreets[bx+1] on x, the same on z.
bool BlockOf(float x, float z, int& bx, int& bz) {
  // The comparisons are strict, so a point exactly on a street line belongs to no block. On false,
  // bx and bz are left unset and must not be read.
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < 6; ++k)
      if (x > kStreets[i] && x < kStreets[i + 1] && z > kStreets[k] && z < kStreets[k + 1]) {
        bx = i;
        bz = k;
        return true;
      }
  return false;
}

const char* kPlaster[] = {"plaster_cream", "plaster_terracotta", "plaster_blue", "plaster_green", "plaster_grey",
                          "brick", "plaster_ochre"};

// Places the props of the map and gathers them in groups that WriteZelvarra writes at the end. It
// keeps a reference to the height field, which must be filled beforehand and outlive the builder.
// Mesh files for buildings are written at once, while their nodes wait in the group.
struct Builder {
  const HeightField& hf;
  std::string outDir;
  // Shared by Building and House, so their bld_ files do not overwrite each other.
  int meshCount = 0;
  Group buildings{"Predios"}, streets{"Ruas"}, furniture{"Mobiliario"};
  Group veg[4] = {{"Vegetacao0"}, {"Vegetacao1"}, {"Vegetacao2"}, {"Vegetacao3"}};
  // One counter serves all the groups, so the suffix differs from node to node across files. The
  // order of the calls decides the numbers: swapping two calls renames nodes in the output.
  int n = 0;
  std::string Id(const char* p) { return std::string(p) + std::to_string(n++); }

  // An office or flat block: body, bands of windows per floor, pilasters, roof slab and housing.
  void Building(float cx, float cz, float w, float d, int floors, const std::string& wall, float doorSide) {
    // The node stands at the lowest sampled ground under the footprint, and heights in the mesh
    // are measured from there. The highest sample tells how much uneven ground the buried part has
    // to bridge.
    float lo, hi;
    hf.Range(cx - w / 2, cz - d / 2, cx + w / 2, cz + d / 2, lo, hi);
    float base = hi - lo + 0.6f;  // sunk below the lowest ground so no edge floats
    float h = floors * 3.2f + 0.8f;
    json parts = json::array();
    auto box = [&](V3 c, V3 s, int slot) {
      parts.push_back({{"kind", "box"}, {"size", Vec(s)}, {"position", Vec(c)}, {"slot", slot}});
    };
    // Spans from -base to h around the node's origin. With 5 floors h is 16.8; with base 1.6 the
    // box is 18.4 high and centred at 7.6.
    box({0, (h + base) / 2 - base, 0}, {w, h + base, d}, 0);
    for (int f = 0; f < floors; ++f) {
      float y = 1.0f + f * 3.2f + 1.1f;
      if (f == 0) continue;  // shop fronts below
      box({0, y, d / 2 + 0.03f}, {w - 1.2f, 1.5f, 0.08f}, 1);
      box({0, y, -d / 2 - 0.03f}, {w - 1.2f, 1.5f, 0.08f}, 1);
      box({w / 2 + 0.03f, y, 0}, {0.08f, 1.5f, d - 1.2f}, 1);
      box({-w / 2 - 0.03f, y, 0}, {0.08f, 1.5f, d - 1.2f}, 1);
    }
    // Pilasters break the window bands into bays.
    for (float x = -w / 2 + 3.0f; x < w / 2 - 1.0f; x += 3.0f) {
      // Pilasters reach 0.14 m out from the wall and the window bands 0.07 m, so the pilasters
      // stay visible in front and cut the bands into bays.
      box({x, h / 2, d / 2 + 0.08f}, {0.35f, h, 0.12f}, 0);
      box({x, h / 2, -d / 2 - 0.08f}, {0.35f, h, 0.12f}, 0);
    }
    for (float z = -d / 2 + 3.0f; z < d / 2 - 1.0f; z += 3.0f) {
      box({w / 2 + 0.08f, h / 2, z}, {0.12f, h, 0.35f}, 0);
      box({-w / 2 - 0.08f, h / 2, z}, {0.12f, h, 0.35f}, 0);
    }
    // Ground floor: shop windows and a door toward the street side.
    box({0, 1.6f, doorSide * (d / 2 + 0.04f)}, {w - 2.0f, 2.2f, 0.08f}, 1);
    // Its outer face lies 0.13 m from the wall against 0.08 m for the shop window, so the door is
    // not hidden behind the glass.
    box({0, 1.2f, doorSide * (d / 2 + 0.09f)}, {1.6f, 2.4f, 0.08f}, 3);
    box({0, h + 0.15f, 0}, {w + 0.4f, 0.3f, d + 0.4f}, 2);
    // The roof slab ends at h + 0.3, exactly where this 2 m high box begins. On narrow buildings
    // its sides shrink to 30 percent of the footprint: 3.9 m for a width of 13.
    box({w * 0.2f, h + 1.3f, -d * 0.15f}, {std::min(4.0f, w * 0.3f), 2.0f, std::min(4.0f, d * 0.3f)}, 2);
    std::string meshPath = "meshes/MAP0/bld_" + std::to_string(meshCount++) + ".json";
    WriteJson(outDir, meshPath, {{"parts", parts}});
    json node = Node(Id("Predio"), {cx, lo, cz});
    node["components"] = json::array({Renderer(meshPath, {wall, "window", "roof", "door"}, false),
                                      BoxCollider({w, h + base, d}, {0, (h + base) / 2 - base, 0})});
    buildings.Add(node);
  }

  // A two-storey house with a pitched roof.
  void House(float cx, float cz, float w, float d, const std::string& wall, float doorSide) {
    float lo, hi;
    hf.Range(cx - w / 2, cz - d / 2, cx + w / 2, cz + d / 2, lo, hi);
    float base = hi - lo + 0.5f, h = 6.0f;
    json parts = json::array();
    auto box = [&](V3 c, V3 s, int slot) {
      parts.push_back({{"kind", "box"}, {"size", Vec(s)}, {"position", Vec(c)}, {"slot", slot}});
    };
    box({0, (h + base) / 2 - base, 0}, {w, h + base, d}, 0);
    for (int f = 0; f < 2; ++f)
      for (float x = -w / 2 + 1.8f; x < w / 2 - 1.0f; x += 2.6f) {
        // Leaves room for the door on the ground floor: half a door (0.6) plus half a window
        // (0.55) is 1.15, just under the limit. The rear wall loses the same windows.
        if (f == 0 && std::abs(x) < 1.2f) continue;
        box({x, 1.6f + f * 3.0f, doorSide * (d / 2 + 0.03f)}, {1.1f, 1.3f, 0.08f}, 1);
        box({x, 1.6f + f * 3.0f, -doorSide * (d / 2 + 0.03f)}, {1.1f, 1.3f, 0.08f}, 1);
      }
    box({0, 1.1f, doorSide * (d / 2 + 0.05f)}, {1.2f, 2.2f, 0.08f}, 3);
    // Pitched roof: a prism along x over the whole house.
    parts.push_back({{"kind", "extrude"},
                     {"points", json::array({json::array({-(d / 2 + 0.4f), 0.0}), json::array({d / 2 + 0.4f, 0.0}),
                                             json::array({0.0, 2.4})})},
                     {"depth", R(w + 0.6f)},
                     {"axis", "x"},
                     {"position", Vec(0, h, 0)},
                     {"slot", 2}});
    std::string meshPath = "meshes/MAP0/bld_" + std::to_string(meshCount++) + ".json";
    WriteJson(outDir, meshPath, {{"parts", parts}});
    json node = Node(Id("Casa"), {cx, lo, cz});
    node["components"] = json::array({Renderer(meshPath, {wall, "window", "roof_tile", "door"}, false),
                                      BoxCollider({w, h + base, d}, {0, (h + base) / 2 - base, 0})});
    buildings.Add(node);
  }

  // Sets a shared mesh upright on the sampled ground at (x, z), without tilting it to the slope. A
  // null collider means that the component is left out, as for bushes.
  void Prop(Group& g, const char* name, const std::string& mesh, const std::vector<std::string>& mats, float x,
            float z, float yaw, float scale, json collider = nullptr, float lod = 0) {
    json node = Node(Id(name), {x, hf.Sample(x, z), z}, {0, yaw, 0}, {scale, scale, scale});
    node["components"] = json::array({Renderer(mesh, mats, false, true, lod)});
    if (!collider.is_null()) node["components"].push_back(collider);
    g.Add(node);
  }
  // Kind 0 is a round tree, 1 a pine and other values the yellow-leaved one. The turn is hashed
  // from the position cut to whole metres, so a tree keeps its turn as long as it stays in place;
  // pines are not turned.
  void Tree(Group& g, float x, float z, float s, int kind) {
    if (kind == 0)
      Prop(g, "Arvore", "meshes/map/tree_round.json", {"bark", "leaves"}, x, z, Hash(int(x), int(z), 5) * 360, s,
           CapsuleCollider(0.3f, 3.0f, 1, {0, 1.5f, 0}), 450);
    else if (kind == 1)
      Prop(g, "Pinheiro", "meshes/map/tree_pine.json", {"bark", "leaves_dark"}, x, z, 0, s,
           CapsuleCollider(0.3f, 3.0f, 1, {0, 1.5f, 0}), 450);
    else
      Prop(g, "Ipe", "meshes/map/tree_round.json", {"bark", "leaves_yellow"}, x, z, Hash(int(x), int(z), 6) * 360, s,
           CapsuleCollider(0.3f, 3.0f, 1, {0, 1.5f, 0}), 450);
  }
  void Bush(Group& g, float x, float z, float s) {
    Prop(g, "Arbusto", "meshes/map/bush.json", {"bush"}, x, z, Hash(int(x), int(z), 9) * 360, s, nullptr, 160);
  }
  void Lamp(float x, float z, float yaw) {
    Prop(furniture, "Poste", "meshes/map/lamp.json", {"metal_dark", "lamp_glow"}, x, z, yaw, 1,
         CapsuleCollider(0.12f, 6.0f, 1, {0, 3.0f, 0}), 200);
  }
  void Bench(float x, float z, float yaw) {
    Prop(furniture, "Banco", "meshes/map/bench.json", {"wood", "metal_dark"}, x, z, yaw, 1,
         BoxCollider({1.8f, 0.9f, 0.6f}, {0, 0.45f, 0}), 120);
  }
  void Bin(float x, float z) {
    Prop(furniture, "Lixeira", "meshes/map/bin.json", {"bin_green", "metal_dark"}, x, z, 0, 1,
         CapsuleCollider(0.3f, 1.0f, 1, {0, 0.5f, 0}), 100);
  }

  // A low wall between two ground points, following the slope, sunk so no gap shows below.
  void Wall(float x0, float z0, float x1, float z1, float height, const std::string& mat) {
    float len = std::hypot(x1 - x0, z1 - z0);
    // Short pieces let the wall follow the ground, since a Segment is straight between its ends. A
    // 16 m wall becomes 3 pieces of 5.33 m, and neighbours share their end points. The minimum of
    // 1 keeps a wall of zero length from dividing into no pieces.
    int pieces = std::max(1, static_cast<int>(std::ceil(len / 6.0f)));
    for (int i = 0; i < pieces; ++i) {
      float a = float(i) / pieces, b = float(i + 1) / pieces;
      // With thickness height + 0.6 and lift height, the top runs at height above the ground line
      // and the extra 0.6 m is buried.
      buildings.Add(Segment(Id("Muro"), hf, x0 + (x1 - x0) * a, z0 + (z1 - z0) * a, x0 + (x1 - x0) * b,
                            z0 + (z1 - z0) * b, 0.35f, height + 0.6f, height, mat, true, 300));
    }
  }

  // A kicker ramp rising along `yaw`: a tilted slab whose top starts at ground level.
  void Ramp(float x, float z, float yaw, float length, float width, float angle) {
    float a = angle / 57.29578f;
    // Thick enough that the raised end still reaches below ground: its lower edge ends about 0.6 *
    // cos(a) under the foot. A 6 m ramp at 14 degrees is 2.1 m thick and rises 1.45 m.
    float thick = length * std::tan(a) + 0.6f;
    float g = hf.Sample(x, z);
    // The parent carries position and yaw, so the slab and stripe are computed in a frame where
    // the ramp climbs along +z. Just the ground height at the foot is used.
    json outer = Node(Id("Rampa"), {x, g, z}, {0, yaw, 0});
    // Local frame: +z up the ramp from its foot at the origin.
    V3 mid{0, length * 0.5f * std::sin(a) - 0.5f * thick * std::cos(a) - 0.03f,
           length * 0.5f * std::cos(a) + 0.5f * thick * std::sin(a)};
    // The point mid is found by going half the length up the slope, then half the thickness back
    // along the tilted up axis; the last 0.03 sinks the slab slightly. The negative pitch lifts
    // the +z end.
    json slab = Block("Pista", mid, {-angle, 0, 0}, {width, thick, length}, "ramp", true);
    // Block puts the renderer first among the components, so index 0 reaches it and overrides the
    // static flag that Block has set.
    slab["components"][0]["isStatic"] = false;
    json stripe = Block("Faixa", {0, length * std::sin(a) - 0.01f, length * std::cos(a) - 0.15f}, {-angle, 0, 0},
                        {width + 0.02f, 0.04f, 0.3f}, "kerb_yellow", false);
    outer["children"] = json::array({slab, stripe});
    furniture.Add(outer);
  }

  // Walks each street in 6 m pieces for kerbs and centre dashes, then adds the crossings. Both
  // directions share the code: positions are given as along and across, and P turns them into x
  // and z.
  void Streets() {
    for (float s : kStreets) {
      for (int axis = 0; axis < 2; ++axis) {
        // Along z when axis 0 (street at x = s), along x when axis 1 (street at z = s).
        auto P = [&](float along, float across, float& x, float& z) {
          if (axis == 0) {
            x = s + across;
            z = along;
          } else {
            x = along;
            z = s + across;
          }
        };
        for (float t = -kStreetEnd; t < kStreetEnd - 0.1f; t += 6.0f) {
          float t1 = t + 6.0f;
          // Nearest cross street: gaps in kerbs and markings at the junctions.
          float nearJ = 1e9f;
          // Measured from the piece's two ends to the nearest crossing centre line; it steers the
          // centre dashes, while the overlap test below steers the kerbs.
          for (float c : kStreets) nearJ = std::min(nearJ, std::min(std::abs(t - c), std::abs(t1 - c)));
          bool junction = false;
          // Drops a piece that overlaps the 16 m wide band of a crossing street. Around the line
          // at 0, the piece -14..-8 just touches the band and stays, -8..-2, -2..4 and 4..10 go,
          // and 10..16 stays.
          for (float c : kStreets)
            if (t1 > c - kWalk && t < c + kWalk) junction = true;
          float x0, z0, x1, z1;
          if (!junction) {
            for (float side : {-1.0f, 1.0f}) {
              P(t, side * (kRoad + 0.12f), x0, z0);
              P(t1, side * (kRoad + 0.12f), x1, z1);
              // The 0.24 m wide kerb is centred 0.12 m outside kRoad, so its inner face lies on
              // the kerb line. Of its 0.45 m thickness 0.12 m shows and the rest is buried.
              streets.Add(Segment(Id("Meiofio"), hf, x0, z0, x1, z1, 0.24f, 0.45f, 0.12f, "kerb", true, 220));
            }
          }
          // Adding 1000 keeps the number positive, so truncation rounds the same way along the
          // whole street. Taking the even pieces gives a 3 m dash every 12 m, and the distance
          // test clears them near junctions.
          if (nearJ > 10.0f && static_cast<int>((t + 1000) / 6.0f) % 2 == 0) {
            P(t + 1.5f, 0, x0, z0);
            P(t + 4.5f, 0, x1, z1);
            streets.Add(Segment(Id("Faixa"), hf, x0, z0, x1, z1, 0.16f, 0.05f, 0.035f, "line_white", false, 140));
          }
        }
        // Zebra crossings just before each junction.
        for (float c : kStreets) {
          for (float side : {-1.0f, 1.0f}) {
            float at = c + side * (kWalk + 1.6f);
            // Drops the outer crossings of the two edge streets: 180 + 9.6 is 189.6, past the end
            // of the street.
            if (std::abs(at) > kStreetEnd) continue;
            // Eight stripes from -3.5 to 3.5, each 0.5 m wide and 2.4 m long in the direction of
            // travel.
            for (float w = -kRoad + 0.5f; w < kRoad - 0.2f; w += 1.0f) {
              float x0, z0, x1, z1;
              P(at - 1.2f, w, x0, z0);
              P(at + 1.2f, w, x1, z1);
              streets.Add(Segment(Id("Zebra"), hf, x0, z0, x1, z1, 0.5f, 0.05f, 0.035f, "line_white", false, 140));
            }
          }
        }
      }
    }
  }

  void Furniture() {
    // Lamps along the pavements, alternating sides, and street trees between them.
    for (float s : kStreets)
      for (float t = -170; t <= 170; t += 20.0f) {
        // With steps of 20 from -170, the points that pass lie 30 m from the nearest street line:
        // -150, -90, -30, 30, 90 and 150, the middle of each block. The others are 10 m from one
        // and fall inside the 12 m limit.
        bool junction = false;
        for (float c : kStreets)
          if (std::abs(t - c) < kWalk + 4.0f) junction = true;
        if (junction) continue;
        // Surviving points are 60 m apart, so k grows by 3 (42, 45, 48 and so on) and its parity
        // flips each time. That is what makes the sides alternate; a step that changed k by an
        // even number would put the lamps on one side.
        int k = static_cast<int>((t + 1000) / 20.0f);
        float side = (k % 2) ? 1.0f : -1.0f;
        // The first lamp belongs to the street along z at x = s and the second to the one along x
        // at z = s. The trees below take the opposite pavement, 10 m further on.
        Lamp(s + side * (kRoad + 0.7f), t, side > 0 ? 270 : 90);
        Lamp(t, s - side * (kRoad + 0.7f), side > 0 ? 0 : 180);
        Tree(veg[1], s - side * 6.4f, t + 10.0f, 0.8f + 0.3f * Hash(k, int(s), 1), 0);
        Tree(veg[1], t + 10.0f, s + side * 6.4f, 0.8f + 0.3f * Hash(int(s), k, 2), k % 3 == 0 ? 2 : 0);
        // True for k = 45 and 57, which gives two bins per street, near -90 and 150.
        if (k % 4 == 1) Bin(s + side * 6.8f, t + 4);
      }
  }

  void Square(float x0, float z0) {
    // Fountain in the middle, benches on a ring, trees in the corners, the challenge spot.
    float cx = x0 + 30, cz = z0 + 30;
    json f = Node("Chafariz", {cx, hf.Sample(cx, cz), cz});
    f["components"] = json::array({Renderer("meshes/map/fountain.json", {"stone", "water"}, false),
                                   CapsuleCollider(3.2f, 6.4f, 0, {0, 0.4f, 0})});
    furniture.Add(f);
    for (int i = 0; i < 8; ++i) {
      // Sine for x and cosine for z match the yaw convention, where 0 points to +z and 90 to +x.
      // Bench 2 thus stands at +x with yaw 90, turned outward from the fountain's centre by the
      // same angle as its position.
      float a = i * 45.0f / 57.29578f;
      Bench(cx + 8.5f * std::sin(a), cz + 8.5f * std::cos(a), i * 45.0f);
    }
    for (float dx : {-14.0f, 14.0f})
      for (float dz : {-14.0f, 14.0f}) {
        Tree(veg[0], cx + dx, cz + dz, 1.3f, 2);
        // The two bushes swap the factors 0.6 and 1.3, so they flank the corner tree at offsets of
        // 8.4 and 18.2 m.
        Bush(veg[2], cx + dx * 0.6f, cz + dz * 1.3f, 1.0f);
        Bush(veg[2], cx + dx * 1.3f, cz + dz * 0.6f, 1.0f);
        Lamp(cx + dx * 0.55f, cz + dz * 0.55f, 0);
      }
    Bin(cx + 11, cz + 2);
    Bin(cx - 11, cz - 2);
  }

  void Skate(float x0, float z0) {
    float cx = x0 + 30, cz = z0 + 30;
    // After the yaw come length, width and angle. Yaw 0 climbs toward +z, 90 toward +x, 180 toward
    // -z and 270 toward -x.
    Ramp(cx - 10, cz - 14, 0, 6, 4, 14);
    Ramp(cx + 6, cz - 16, 0, 4, 3, 20);
    Ramp(cx + 12, cz + 2, 270, 8, 5, 10);
    Ramp(cx - 14, cz + 10, 90, 5, 4, 16);
    Ramp(cx + 2, cz + 14, 180, 6, 4, 12);
    // Offsets count from the street lines, so 9 and 51 are 1 m inside the pavement's edge at 8 and
    // 52. The two sides along z stay open.
    Wall(x0 + 9, z0 + 9, x0 + 24, z0 + 9, 0.9f, "concrete");
    Wall(x0 + 36, z0 + 9, x0 + 51, z0 + 9, 0.9f, "concrete");
    Wall(x0 + 9, z0 + 51, x0 + 51, z0 + 51, 0.9f, "concrete");
    for (float dz : {-18.0f, 18.0f}) Bench(cx + 20, cz + dz, 270);
    Tree(veg[0], cx + 20, cz, 1.1f, 0);
  }

  // The seed differs from block to block, which gives the parks different planting that repeats on
  // every run.
  void Park(float x0, float z0, int seed) {
    float cx = x0 + 30, cz = z0 + 30;
    // Low walls with gaps in the middle of each side.
    Wall(x0 + 9, z0 + 9, x0 + 25, z0 + 9, 1.1f, "brick");
    Wall(x0 + 35, z0 + 9, x0 + 51, z0 + 9, 1.1f, "brick");
    Wall(x0 + 9, z0 + 51, x0 + 25, z0 + 51, 1.1f, "brick");
    Wall(x0 + 35, z0 + 51, x0 + 51, z0 + 51, 1.1f, "brick");
    Wall(x0 + 9, z0 + 9, x0 + 9, z0 + 25, 1.1f, "brick");
    Wall(x0 + 9, z0 + 35, x0 + 9, z0 + 51, 1.1f, "brick");
    Wall(x0 + 51, z0 + 9, x0 + 51, z0 + 25, 1.1f, "brick");
    Wall(x0 + 51, z0 + 35, x0 + 51, z0 + 51, 1.1f, "brick");
    for (int i = 0; i < 9; ++i) {
      float x = x0 + 13 + 34 * Hash(i, seed, 11), z = z0 + 13 + 34 * Hash(seed, i, 12);
      // Rejected spots are not drawn again, so a park can have fewer than nine trees. The 4 m
      // margin is wider than the paved cross paths, which reach 2 m from the centre lines.
      if (std::abs(x - cx) < 4 || std::abs(z - cz) < 4) continue;  // keep the cross paths clear
      Tree(i % 3 == 0 ? veg[0] : veg[1], x, z, 0.9f + 0.5f * Hash(i, seed, 13), i % 4 == 0 ? 1 : 0);
    }
    for (int i = 0; i < 14; ++i) {
      float x = x0 + 12 + 36 * Hash(i, seed, 21), z = z0 + 12 + 36 * Hash(seed, i, 22);
      if (std::abs(x - cx) < 3 || std::abs(z - cz) < 3) continue;
      Bush(veg[2], x, z, 0.7f + 0.6f * Hash(i, seed, 23));
    }
    Bench(cx + 4, cz + 8, 270);
    Bench(cx - 4, cz - 8, 90);
  }

  void Buildings(int bx, int bz) {
    float x0 = kStreets[bx], z0 = kStreets[bz];
    // Four lots of 22 m, one of them sometimes a yard behind a wall.
    for (int lx = 0; lx < 2; ++lx)
      for (int lz = 0; lz < 2; ++lz) {
        int seed = bx * 17 + bz * 5 + lx * 3 + lz;
        // Lot centres at 19 and 41 with 22 m lots fill 8..30 and 30..52, exactly the space between
        // the pavements.
        float cx = x0 + 19 + lx * 22, cz = z0 + 19 + lz * 22;
        if (Hash(seed, 1, 31) < 0.15f) {
          Wall(cx - 9, cz - 9, cx + 9, cz - 9, 1.8f, "plaster_grey");
          Wall(cx - 9, cz + 9, cx + 9, cz + 9, 1.8f, "plaster_grey");
          Tree(veg[1], cx, cz, 1.0f, 0);
          continue;
        }
        // At most 19 m on a side, which leaves at least 1.5 m to the edge of the 22 m lot.
        float w = 13 + 6 * Hash(seed, 2, 31), d = 13 + 6 * Hash(seed, 3, 31);
        // Taller towards the middle of town.
        float centre = 1.0f - std::min(1.0f, std::hypot(cx, cz) / 200.0f);
        // The centre factor is 1 at the origin and 0 from 200 m on. With a factor of 0.5 and a
        // hash of 0.5 the sum is 4.5, cut to 4, which makes 6 floors.
        int floors = 2 + static_cast<int>((3 + 6 * centre) * Hash(seed, 4, 31) + 3 * centre);
        // Doors face along z toward the nearer street: the lots at cz = z0 + 19 look to -z, the
        // others to +z.
        float doorSide = lz == 0 ? -1.0f : 1.0f;
        Building(cx, cz, w, d, floors, kPlaster[seed % 7], doorSide);
      }
  }

  void Houses(int bx, int bz) {
    float x0 = kStreets[bx], z0 = kStreets[bz];
    for (int lx = 0; lx < 3; ++lx)
      for (int lz = 0; lz < 2; ++lz) {
        int seed = bx * 13 + bz * 7 + lx * 3 + lz;
        // Centres are 14.5 m apart and houses at most 11 m wide, so a gap of at least 3.5 m
        // remains between neighbours.
        float cx = x0 + 15.5f + lx * 14.5f, cz = z0 + 17 + lz * 26;
        float doorSide = lz == 0 ? -1.0f : 1.0f;
        House(cx, cz, 9 + 2 * Hash(seed, 1, 41), 8 + 2 * Hash(seed, 2, 41), kPlaster[(seed * 3) % 7], doorSide);
        Bush(veg[2], cx + 4.5f, cz + doorSide * 6.5f, 0.8f);
      }
    // Runs along the middle of the block and separates the backs of the two rows.
    Wall(x0 + 9, z0 + 30, x0 + 51, z0 + 30, 1.6f, "plaster_cream");
  }

  void Countryside() {
    for (int i = 0; i < 420; ++i) {
      float x = -232 + 464 * Hash(i, 1, 51), z = -232 + 464 * Hash(i, 2, 51);
      // Candidates are spread over the whole map and those over the town are dropped, so roughly
      // three in ten of the 420 remain, in a square ring outside the streets.
      if (std::max(std::abs(x), std::abs(z)) < kStreetEnd + 6) continue;
      Tree(veg[3], x, z, 0.9f + 0.7f * Hash(i, 3, 51), Hash(i, 4, 51) < 0.5f ? 1 : 0);
    }
    for (int i = 0; i < 160; ++i) {
      float x = -232 + 464 * Hash(i, 1, 52), z = -232 + 464 * Hash(i, 2, 52);
      if (std::max(std::abs(x), std::abs(z)) < kStreetEnd + 4) continue;
      Bush(veg[2], x, z, 0.8f + 0.8f * Hash(i, 3, 52));
    }
    // Two dirt kickers on the open ground past the ring road.
    Ramp(0, 196, 0, 7, 5, 15);
    Ramp(-196, 30, 270, 7, 5, 12);
    // A wall along the edge keeps riders on the map.
    float e = kHalf - 3;
    Wall(-e, -e, e, -e, 2.5f, "concrete");
    Wall(-e, e, e, e, 2.5f, "concrete");
    Wall(-e, -e, -e, e, 2.5f, "concrete");
    Wall(e, -e, e, e, 2.5f, "concrete");
  }
};

}  // namespace

bool WriteZelvarra(const std::string& outDir) {
  HeightField hf;
  hf.spacing = 2.0f;
  hf.originX = hf.originZ = -kHalf;
  // Points, not cells: 480 m at 2 m spacing needs 241 points for 240 cells.
  hf.width = hf.depth = static_cast<int>(2 * kHalf / hf.spacing) + 1;
  hf.h.resize(static_cast<size_t>(hf.width) * hf.depth);
  // Rows run along x, in the layout HeightField::At expects. This has to finish before anything
  // samples the field, including the slope test below.
  for (int j = 0; j < hf.depth; ++j)
    for (int i = 0; i < hf.width; ++i)
      hf.h[static_cast<size_t>(j) * hf.width + i] = Ground(hf.originX + i * hf.spacing, hf.originZ + j * hf.spacing);

  // One material slot per cell from what lies under its centre.
  std::vector<int> slots;
  // One entry per cell, so each axis stops one short of its points: 240 x 240 slots, in the same
  // row order as the heights.
  for (int j = 0; j + 1 < hf.depth; ++j)
    for (int i = 0; i + 1 < hf.width; ++i) {
      float x = hf.originX + (i + 0.5f) * hf.spacing, z = hf.originZ + (j + 0.5f) * hf.spacing;
      float d = StreetDistance(x, z);
      int slot = kGrass;
      int bx, bz;
      // The tests go from strongest to weakest, so a street beats block paving and dirt is
      // considered last. Cell centres lie 1, 3, 5 or 7 m from a nearby street line, so two cells
      // become asphalt and two pavement on each side.
      if (d < kRoad) slot = kAsphalt;
      else if (d < kWalk) slot = kPavement;
      else if (BlockOf(x, z, bx, bz) && (KindOf(bx, bz) == kSquare || KindOf(bx, bz) == kSkate)) slot = kPaving;
      else if (BlockOf(x, z, bx, bz) && KindOf(bx, bz) == kPark &&
               (std::abs(x - (kStreets[bx] + 30)) < 2 || std::abs(z - (kStreets[bz] + 30)) < 2))
        slot = kPaving;  // the cross paths of a park
      else {
        // The differences span 2 m, hence the division by 2. A slope above 0.6, about 31 degrees,
        // turns to dirt.
        float gx = hf.Sample(x + 1, z) - hf.Sample(x - 1, z), gz = hf.Sample(x, z + 1) - hf.Sample(x, z - 1);
        if (std::hypot(gx, gz) / 2 > 0.6f) slot = kDirt;
      }
      slots.push_back(slot);
    }

  Builder b{hf, outDir};
  b.Streets();
  b.Furniture();
  for (int bx = 0; bx < 6; ++bx)
    for (int bz = 0; bz < 6; ++bz) {
      float x0 = kStreets[bx], z0 = kStreets[bz];
      switch (KindOf(bx, bz)) {
        case kSquare: b.Square(x0, z0); break;
        case kSkate: b.Skate(x0, z0); break;
        case kPark: b.Park(x0, z0, bx * 6 + bz); break;
        case kHouses: b.Houses(bx, bz); break;
        case kBuildings: b.Buildings(bx, bz); break;
      }
    }
  b.Countryside();

  // Respawn points in the right-hand lane, heading along the street.
  std::vector<Respawn> spawns;
  // The height comes from the field plus 5 cm, so a point stays just above the ground if the
  // terrain changes.
  auto add = [&](float x, float z, float yaw) { spawns.push_back({{x, hf.Sample(x, z) + 0.05f, z}, yaw}); };
  add(2, 12, 0);
  add(2, 90, 0);
  add(-2, -90, 180);
  add(90, -2, 90);
  add(-90, 2, 270);
  add(122, 150, 0);
  add(-118, -150, 180);
  add(150, 118, 90);
  add(-150, -118, 270);
  add(62, -150, 0);
  add(-58, 150, 180);
  add(150, -58, 270);
  add(-150, 58, 90);
  add(182, 30, 0);
  add(-182, -30, 180);

  // The twin challenge marker stands in the central square, south of the fountain: the ring
  // around the fountain between the lamps and the trees is clear of kerbs and props, room to
  // circle a wheelie for as long as it lasts.
  float mx = 30, mz = 15;
  json spot = ChallengeMarker({mx, hf.Sample(mx, mz) + 1.2f, mz});

  bool ok = WriteJson(outDir, "maps/MAP0/terrain.json",
                      TerrainNode(hf, slots, {"grass", "asphalt", "pavement", "paving", "dirt"}));
  // The write comes before && ok, so a failed file does not keep the later ones from being
  // written, and the failure still reaches the result.
  ok = WriteJson(outDir, "maps/MAP0/buildings.json", b.buildings.Root()) && ok;
  ok = WriteJson(outDir, "maps/MAP0/streets.json", b.streets.Root()) && ok;
  ok = WriteJson(outDir, "maps/MAP0/furniture.json", b.furniture.Root()) && ok;
  for (int g = 0; g < 4; ++g)
    ok = WriteJson(outDir, "maps/MAP0/vegetation" + std::to_string(g) + ".json", b.veg[g].Root()) && ok;
  ok = WriteJson(outDir, "maps/MAP0/respawns.json", RespawnNode(spawns), false) && ok;
  ok = WriteJson(outDir, "maps/MAP0/challenge.json", spot, false) && ok;
  return ok;
}

}  // namespace mapgen
