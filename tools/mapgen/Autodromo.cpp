// Map 1: a closed circuit on flat ground. Pit straight along z through the origin, a parallel
// back straight, two long right-hand turns with kerbs, gravel run-offs and tyre walls, a pit
// lane with garages, grandstands and a start gantry.
#include <cmath>
#include <string>

#include "Maps.h"

namespace mapgen {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kHalfWidth = 7.0f;     // track half width
constexpr float kStraight = 280.0f;    // straights run from -280 to 280 on z
constexpr float kTurnR = 110.0f;       // centre-line radius of both turns
constexpr float kBackX = 2 * kTurnR;   // the back straight's x
// Physics ground sits at the asphalt's top; grass and run-offs are drawn just below it.
constexpr float kTop = 0.06f;

struct Circuit {
  HeightField hf;  // flat: y = 0 everywhere
  Group track{"Pista"}, kerbs{"Zebras"}, barriers{"Barreiras"}, stands{"Arquibancadas"}, pits{"Boxes"};
  Group veg[3] = {{"Vegetacao0"}, {"Vegetacao1"}, {"Vegetacao2"}};
  std::string outDir;
  int n = 0;
  std::string Id(const char* p) { return std::string(p) + std::to_string(n++); }

  void Flat(Group& g, const char* name, float x0, float z0, float x1, float z1, float width, float top,
            const std::string& mat, float lod = 0) {
    g.Add(Segment(Id(name), hf, x0, z0, x1, z1, width, 0.04f, top, mat, false, lod));
  }
  // A band along an arc of the turn centred at (cx, cz), from angle a0 to a1 (radians, 0 = +x).
  void Arc(Group& g, const char* name, float cx, float cz, float radius, float width, float a0, float a1, float top,
           const std::string& mat, int pieces, bool alternate = false, const std::string& mat2 = "") {
    float outer = radius + width / 2;
    for (int i = 0; i < pieces; ++i) {
      float a = a0 + (a1 - a0) * i / pieces, b = a0 + (a1 - a0) * (i + 1) / pieces;
      float m = (a + b) / 2;
      float half = outer * std::abs(std::sin((b - a) / 2)) + 0.15f;  // overlap so no seam opens outside
      float tx = -std::sin(m), tz = std::cos(m);
      float px = cx + radius * std::cos(m), pz = cz + radius * std::sin(m);
      const std::string& use = (alternate && (i % 2)) ? mat2 : mat;
      g.Add(Segment(Id(name), hf, px - tx * half, pz - tz * half, px + tx * half, pz + tz * half, width, 0.04f, top,
                    use, false));
    }
  }

  void Surface() {
    // Straights.
    Flat(track, "Reta", 0, -kStraight, 0, kStraight, 2 * kHalfWidth, kTop, "asphalt");
    Flat(track, "Reta", kBackX, -kStraight, kBackX, kStraight, 2 * kHalfWidth, kTop, "asphalt");
    for (float side : {-1.0f, 1.0f}) {
      for (float x : {0.0f, kBackX}) {
        Flat(track, "Borda", x + side * (kHalfWidth - 0.4f), -kStraight, x + side * (kHalfWidth - 0.4f), kStraight,
             0.25f, kTop + 0.02f, "line_white");
        Flat(track, "Grama", x + side * (kHalfWidth + 10), -kStraight, x + side * (kHalfWidth + 10), kStraight, 20,
             0.01f, "grass_cut");
      }
    }
    // Turns: north turn centre (110, 280) from the west (pi) over the north to the east; south the other way.
    for (int t = 0; t < 2; ++t) {
      float cz = t == 0 ? kStraight : -kStraight;
      float a0 = t == 0 ? kPi : 0, a1 = t == 0 ? 0 : -kPi;
      Arc(track, "Curva", kTurnR, cz, kTurnR, 2 * kHalfWidth, a0, a1, kTop, "asphalt", 96);
      Arc(kerbs, "Zebra", kTurnR, cz, kTurnR - kHalfWidth - 0.6f, 1.2f, a0, a1, kTop + 0.03f, "kerb_red", 120, true,
          "kerb_white");
      Arc(kerbs, "Zebra", kTurnR, cz, kTurnR + kHalfWidth + 0.6f, 1.2f, a0, a1, kTop + 0.03f, "kerb_red", 120, true,
          "kerb_white");
      Arc(track, "Brita", kTurnR, cz, kTurnR + kHalfWidth + 17, 32, a0, a1, 0.03f, "gravel", 96);
      Arc(track, "Grama", kTurnR, cz, kTurnR - kHalfWidth - 8, 14, a0, a1, 0.01f, "grass_cut", 72);
      // Tyre wall past the gravel.
      for (int i = 0; i <= 80; ++i) {
        float a = a0 + (a1 - a0) * i / 80.0f;
        float r = kTurnR + kHalfWidth + 35;
        json tyres = Node(Id("Pneus"), {kTurnR + r * std::cos(a), 0, cz + r * std::sin(a)},
                          {0, -a * 57.29578f, 0});
        tyres["components"] = json::array({Renderer("meshes/map/tyre_stack.json", {"tyre", "kerb_white"}, false,
                                                    true, 260),
                                           BoxCollider({1.0f, 1.2f, 4.6f}, {0, 0.6f, 0})});
        barriers.Add(tyres);
      }
    }
    // Start and finish: a chequered band across the pit straight, grid slots behind it.
    for (int i = 0; i < 14; ++i)
      for (int k = 0; k < 2; ++k)
        Flat(track, "Largada", -kHalfWidth + 0.5f + i, -0.5f + k, -kHalfWidth + 0.5f + i, 0.5f + k, 1.0f,
             kTop + 0.02f, (i + k) % 2 ? "line_white" : "tyre");
    for (int g = 0; g < 8; ++g) {
      float z = -12.0f - g * 9.0f, x = (g % 2) ? 3.0f : -3.0f;
      Flat(track, "Grid", x - 1.5f, z, x + 1.5f, z, 0.25f, kTop + 0.02f, "line_white");
    }
  }

  void Armco(float x0, float z0, float x1, float z1) {
    float len = std::hypot(x1 - x0, z1 - z0);
    int pieces = static_cast<int>(std::ceil(len / 8.0f));
    for (int i = 0; i < pieces; ++i) {
      float a = float(i) / pieces, b = float(i + 1) / pieces;
      float ax = x0 + (x1 - x0) * a, az = z0 + (z1 - z0) * a, bx = x0 + (x1 - x0) * b, bz = z0 + (z1 - z0) * b;
      barriers.Add(Segment(Id("Guardrail"), hf, ax, az, bx, bz, 0.2f, 0.35f, 0.85f, "metal_light", true, 300));
      barriers.Add(Segment(Id("Poste"), hf, ax, az, ax + (bx - ax) * 0.02f, az + (bz - az) * 0.02f, 0.15f, 0.9f,
                           0.8f, "metal_dark", false, 200));
    }
  }

  void Barriers() {
    Armco(14, -kStraight, 14, -60);
    Armco(14, 60, 14, kStraight);
    Armco(kBackX - 14, -kStraight, kBackX - 14, kStraight);
    Armco(kBackX + 26, -kStraight, kBackX + 26, kStraight);
    Armco(-32, -kStraight, -32, -215);
    Armco(-32, 215, -32, kStraight);
    // Advertising boards along the back straight.
    const char* boards[] = {"board_red", "board_blue", "board_yellow", "board_green"};
    for (int i = 0; i < 16; ++i) {
      float z = -240 + i * 32.0f;
      barriers.Add(Block(Id("Placa"), {kBackX + 27, 1.3f, z}, {0, 90, 0}, {12, 1.6f, 0.2f}, boards[i % 4], true, 320));
    }
  }

  void PitLane() {
    // The pit lane runs beside the pit straight behind a wall, with an entry and an exit.
    Flat(pits, "Pitlane", -24, -200, -24, 200, 9, kTop, "asphalt");
    Flat(pits, "Entrada", -2, -262, -24, -200, 8, kTop - 0.005f, "asphalt");
    Flat(pits, "Saida", -24, 200, -2, 262, 8, kTop - 0.005f, "asphalt");
    Flat(pits, "Patio", -34, -190, -34, 190, 11, kTop - 0.01f, "concrete");
    for (float z = -170; z < 170; z += 6)
      pits.Add(Segment(Id("MuroBox"), hf, -11, z, -11, z + 6, 0.6f, 1.3f, 1.2f, "concrete_white", true, 300));
    for (float z = -186; z <= 186; z += 12)
      Flat(pits, "Faixa", -19.8f, z, -19.8f, z + 6, 0.2f, kTop + 0.02f, "line_white");
    // The garages: one long building with a door per team facing the lane.
    json parts = json::array();
    auto box = [&](V3 c, V3 s, int slot) {
      parts.push_back({{"kind", "box"}, {"size", Vec(s)}, {"position", Vec(c)}, {"slot", slot}});
    };
    box({0, 4, 0}, {14, 8, 372}, 0);
    box({1.5f, 8.4f, 0}, {18, 0.8f, 376}, 2);
    box({0, 10.5f, 0}, {8, 4, 300}, 1);  // glass hospitality floor on top
    for (float z = -180; z < 180; z += 12) box({7.05f, 2.6f, z + 6}, {0.1f, 4.6f, 9.5f}, 3);
    WriteJson(outDir, "meshes/MAP1/garages.json", {{"parts", parts}});
    json g = Node("Garagens", {-47, 0, 0});
    g["components"] = json::array({Renderer("meshes/MAP1/garages.json", {"concrete_white", "window", "roof", "door"},
                                            false),
                                   BoxCollider({14, 12.5f, 372}, {0, 6.25f, 0})});
    pits.Add(g);
    // Control tower at the line.
    json tower = Block("Torre", {-62, 12, 0}, {}, {10, 24, 10}, "concrete_white", true);
    json cab = Block("Cabine", {0, 0.55f, 0}, {}, {1.2f, 0.15f, 1.2f}, "window", false);
    tower["children"] = json::array({cab});
    pits.Add(tower);
    // Start gantry over the track.
    pits.Add(Block("PorticoE", {-9, 4, 0}, {}, {0.6f, 8, 0.6f}, "metal_dark", true));
    pits.Add(Block("PorticoD", {9, 4, 0}, {}, {0.6f, 8, 0.6f}, "metal_dark", true));
    pits.Add(Block("PorticoViga", {0, 7.6f, 0}, {}, {18.6f, 1.2f, 0.8f}, "metal_dark", false));
    for (int i = 0; i < 5; ++i)
      pits.Add(Block(Id("Semaforo"), {-4 + 2.0f * i, 7.6f, -0.45f}, {}, {0.9f, 0.9f, 0.1f}, "lamp_red", false));
  }

  // A covered grandstand facing along `yaw` (its seats look toward local -z).
  void Stand(const std::string& mesh, float x, float z, float yaw) {
    json s = Node(Id("Arquibancada"), {x, 0, z}, {0, yaw, 0});
    s["components"] = json::array({Renderer(mesh, {"concrete", "seat_blue", "roof", "metal_dark"}, false),
                                   BoxCollider({60, 12, 16}, {0, 6, 0})});
    stands.Add(s);
  }

  void Stands() {
    json parts = json::array();
    auto box = [&](V3 c, V3 s, int slot) {
      parts.push_back({{"kind", "box"}, {"size", Vec(s)}, {"position", Vec(c)}, {"slot", slot}});
    };
    for (int r = 0; r < 10; ++r) {
      float z = -6.5f + r * 1.4f, y = 0.5f + r * 0.9f;
      box({0, y / 2, z}, {60, y, 1.4f}, 0);
      box({0, y + 0.22f, z - 0.2f}, {59, 0.44f, 0.5f}, 1);
    }
    box({0, 6, 7.8f}, {60, 12, 0.4f}, 0);
    box({0, 13.6f, 1}, {62, 0.3f, 16}, 2);
    for (float x = -28; x <= 28; x += 14) box({x, 6.8f, 7.4f}, {0.5f, 13.6f, 0.5f}, 3);
    WriteJson(outDir, "meshes/MAP1/stand.json", {{"parts", parts}});
    const std::string m = "meshes/MAP1/stand.json";
    // Opposite the pits, on the infield side of the pit straight, and outside both turns.
    Stand(m, 36, -70, 90);
    Stand(m, 36, 0, 90);
    Stand(m, 36, 70, 90);
    Stand(m, kTurnR, kStraight + kTurnR + kHalfWidth + 52, 0);
    Stand(m, kTurnR, -kStraight - kTurnR - kHalfWidth - 52, 180);
    Stand(m, kBackX + 44, 120, 90);
  }

  void Trees() {
    for (int i = 0; i < 900; ++i) {
      float x = -320 + 860 * Hash(i, 1, 61), z = -600 + 1200 * Hash(i, 2, 61);
      // Keep clear of the track, run-offs and buildings: only outside the whole layout or deep in the infield.
      float dTurnN = std::hypot(x - kTurnR, z - kStraight), dTurnS = std::hypot(x - kTurnR, z + kStraight);
      bool outside = (x < -80 || x > kBackX + 60) || (z > kStraight + kTurnR + 80) || (z < -kStraight - kTurnR - 80);
      bool infield = x > 60 && x < kBackX - 40 && std::abs(z) < kStraight - 10;
      bool nearTurn = (z > kStraight && dTurnN > kTurnR - kHalfWidth - 20 && dTurnN < kTurnR + 110) ||
                      (z < -kStraight && dTurnS > kTurnR - kHalfWidth - 20 && dTurnS < kTurnR + 110);
      if (!(outside || infield) || nearTurn) continue;
      int g = i % 3;
      json t = Node(Id("Arvore"), {x, 0, z}, {0, Hash(i, 3, 61) * 360, 0},
                    {0.9f + 0.6f * Hash(i, 4, 61), 0.9f + 0.6f * Hash(i, 4, 61), 0.9f + 0.6f * Hash(i, 4, 61)});
      bool pine = Hash(i, 5, 61) < 0.4f;
      t["components"] = json::array({Renderer(pine ? "meshes/map/tree_pine.json" : "meshes/map/tree_round.json",
                                              {"bark", pine ? "leaves_dark" : "leaves"}, false, true, 700),
                                     CapsuleCollider(0.3f, 3.0f, 1, {0, 1.5f, 0})});
      veg[g].Add(t);
    }
  }
};

}  // namespace

bool WriteAutodromo(const std::string& outDir) {
  Circuit c;
  c.outDir = outDir;
  c.hf.originX = c.hf.originZ = -700;
  c.hf.spacing = 1400;
  c.hf.h = {0, 0, 0, 0};
  c.Surface();
  c.Barriers();
  c.PitLane();
  c.Stands();
  c.Trees();

  std::vector<Respawn> spawns;
  auto add = [&](float x, float z, float yaw) { spawns.push_back({{x, kTop + 0.05f, z}, yaw}); };
  add(0, -20, 0);  // on the grid, behind the line: the start
  add(0, 170, 0);
  add(0, -200, 0);
  add(kTurnR, kStraight + kTurnR, 90);
  add(kBackX, 160, 180);
  add(kBackX, -120, 180);
  add(kTurnR, -kStraight - kTurnR, 270);
  add(kTurnR + kTurnR * std::cos(2.35f), kStraight + kTurnR * std::sin(2.35f), 45);

  // The twin challenge marker stands on the start line: the pit straight ahead is the longest
  // run of the circuit, 300 m of it before the first turn, with flat ground past that.
  json spot = ChallengeMarker({0, kTop + 1.2f, 0});

  // Flat ground as a height field (ray casts on it are exact at any distance); drawn just
  // below the physics surface so the asphalt, kerbs and gravel lie on top of it.
  HeightField ground;
  ground.originX = ground.originZ = -1500;
  ground.spacing = 100;
  ground.width = ground.depth = 31;
  ground.h.assign(31 * 31, kTop);
  bool ok = WriteJson(outDir, "maps/MAP1/ground.json", TerrainNode(ground, {}, {"grass"}, -kTop));
  ok = WriteJson(outDir, "maps/MAP1/track.json", c.track.Root()) && ok;
  ok = WriteJson(outDir, "maps/MAP1/kerbs.json", c.kerbs.Root()) && ok;
  ok = WriteJson(outDir, "maps/MAP1/barriers.json", c.barriers.Root()) && ok;
  ok = WriteJson(outDir, "maps/MAP1/stands.json", c.stands.Root()) && ok;
  ok = WriteJson(outDir, "maps/MAP1/pits.json", c.pits.Root()) && ok;
  for (int g = 0; g < 3; ++g)
    ok = WriteJson(outDir, "maps/MAP1/vegetation" + std::to_string(g) + ".json", c.veg[g].Root()) && ok;
  ok = WriteJson(outDir, "maps/MAP1/respawns.json", RespawnNode(spawns), false) && ok;
  ok = WriteJson(outDir, "maps/MAP1/challenge.json", spot, false) && ok;
  return ok;
}

}  // namespace mapgen
