// Draws the ride controls' icons: a white glyph with a dark rim, so it reads on a light or a dark
// scene alike, on a transparent 128 x 128 picture. Shapes are signed distances (negative inside)
// in a frame from -1 to 1, y up.
//   uiicons OUT_DIR
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int kSize = 128;
constexpr float kPi = 3.14159265f;
/// Width of the dark rim around each glyph, in frame units (about 5 pixels).
constexpr float kRim = 0.08f;

struct P {
  float x, y;
};
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator*(P a, float k) { return {a.x * k, a.y * k}; }
float Dot(P a, P b) { return a.x * b.x + a.y * b.y; }
float Len(P a) { return std::sqrt(Dot(a, a)); }
P Rot(P p, float deg) {
  const float r = deg * kPi / 180.0f, c = std::cos(r), s = std::sin(r);
  return {c * p.x - s * p.y, s * p.x + c * p.y};
}

using Shape = std::function<float(P)>;

float Union(float a, float b) { return std::min(a, b); }
float Cut(float a, float b) { return std::max(a, -b); }
float Circle(P p, P c, float r) { return Len(p - c) - r; }
float Ring(P p, P c, float r, float w) { return std::fabs(Len(p - c) - r) - w; }
/// A stroke from a to b, half width w, round ends.
float Stroke(P p, P a, P b, float w) {
  const P pa = p - a, ba = b - a;
  const float h = std::clamp(Dot(pa, ba) / Dot(ba, ba), 0.0f, 1.0f);
  return Len(pa - ba * h) - w;
}
/// Box of half size (hx, hy) centred on c, corners rounded by r.
float Box(P p, P c, float hx, float hy, float r = 0.0f) {
  const P d{std::fabs(p.x - c.x) - hx + r, std::fabs(p.y - c.y) - hy + r};
  const P o{std::max(d.x, 0.0f), std::max(d.y, 0.0f)};
  return Len(o) + std::min(std::max(d.x, d.y), 0.0f) - r;
}
/// A convex polygon, corners counter-clockwise.
float Polygon(P p, const std::vector<P>& v) {
  float d = Dot(p - v[0], p - v[0]), s = 1.0f;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const P e = v[j] - v[i], w = p - v[i];
    const P b = w - e * std::clamp(Dot(w, e) / Dot(e, e), 0.0f, 1.0f);
    d = std::min(d, Dot(b, b));
    const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}
/// An arc of the circle (c, r), stroke half width w, from angle a0 to a1 (degrees, counter-clockwise from +x).
float Arc(P p, P c, float r, float w, float a0, float a1) {
  const P q = p - c;
  float a = std::atan2(q.y, q.x) * 180.0f / kPi;
  while (a < a0) a += 360.0f;
  if (a <= a1) return std::fabs(Len(q) - r) - w;
  const P e0 = c + P{std::cos(a0 * kPi / 180), std::sin(a0 * kPi / 180)} * r;
  const P e1 = c + P{std::cos(a1 * kPi / 180), std::sin(a1 * kPi / 180)} * r;
  return std::min(Len(p - e0), Len(p - e1)) - w;
}

float Throttle(P p) {
  // Two chevrons pointing ahead: open it up.
  const float a = Polygon(p, {{-0.78f, -0.55f}, {-0.02f, 0.0f}, {-0.78f, 0.55f}});
  const float b = Polygon(p, {{0.02f, -0.55f}, {0.78f, 0.0f}, {0.02f, 0.55f}});
  return Union(a, b);
}

float Brake(P p) {
  // A brake disc with its holes and the caliper gripping it at the top.
  float d = Cut(Circle(p, {0, -0.08f}, 0.66f), Circle(p, {0, -0.08f}, 0.2f));
  for (int i = 0; i < 6; ++i) {
    const P h = P{0, -0.08f} + Rot({0.43f, 0}, 60.0f * i + 30.0f);
    d = Cut(d, Circle(p, h, 0.09f));
  }
  const float caliper = Box(Rot(p - P{0.36f, 0.5f}, -35.0f), {0, 0}, 0.28f, 0.15f, 0.07f);
  return Union(Cut(d, Circle(p, {0.36f, 0.5f}, 0.36f)), caliper);
}

float SideBike(P p) {
  // A bike from the side, facing right: two wheels, the frame, seat and handlebar.
  const P rear{-0.5f, -0.1f}, front{0.52f, -0.1f};
  float d = Ring(p, rear, 0.27f, 0.07f);
  d = Union(d, Ring(p, front, 0.27f, 0.07f));
  d = Union(d, Stroke(p, rear, {0.02f, 0.18f}, 0.075f));
  d = Union(d, Stroke(p, {0.02f, 0.18f}, {0.34f, 0.3f}, 0.075f));
  d = Union(d, Stroke(p, {0.34f, 0.3f}, front, 0.07f));
  d = Union(d, Stroke(p, {-0.34f, 0.3f}, {0.0f, 0.3f}, 0.08f));   // seat
  d = Union(d, Stroke(p, {0.3f, 0.45f}, {0.44f, 0.45f}, 0.06f));  // handlebar
  return Union(d, Stroke(p, {0.34f, 0.3f}, {0.36f, 0.45f}, 0.06f));
}

float Wheelie(P p) {
  // The same bike a tenth larger, up on its back wheel: turned 30 degrees about the rear hub, the
  // whole of it inside the picture (an edge pixel would bleed into the opposite edge).
  const P hub{-0.5f, -0.48f};
  return SideBike(Rot(p - hub, -30.0f) * (1.0f / 1.1f) + P{-0.5f, -0.1f}) * 1.1f;
}

float Rev(P p) {
  // A rev counter with its needle high.
  const P c{0, -0.12f};
  float d = Arc(p, c, 0.72f, 0.08f, -30.0f, 210.0f);
  for (int i = 0; i <= 4; ++i) {
    const float a = (210.0f - 60.0f * i) * kPi / 180.0f;
    const P dir{std::cos(a), std::sin(a)};
    d = Union(d, Stroke(p, c + dir * 0.5f, c + dir * 0.6f, 0.045f));
  }
  const float na = 25.0f * kPi / 180.0f;
  d = Union(d, Stroke(p, c, c + P{std::cos(na), std::sin(na)} * 0.55f, 0.07f));
  return Union(d, Circle(p, c, 0.13f));
}

float SitStand(P p) {
  // A rider's head and body beside an up-and-down arrow.
  float d = Circle(p, {-0.3f, 0.5f}, 0.2f);
  d = Union(d, Box(p, {-0.3f, -0.15f}, 0.22f, 0.35f, 0.14f));
  d = Union(d, Stroke(p, {0.48f, -0.5f}, {0.48f, 0.5f}, 0.07f));
  d = Union(d, Polygon(p, {{0.26f, 0.38f}, {0.7f, 0.38f}, {0.48f, 0.75f}}));
  d = Union(d, Polygon(p, {{0.48f, -0.75f}, {0.7f, -0.38f}, {0.26f, -0.38f}}));
  return d;
}

float Trick(P p) {
  // A five-pointed star.
  std::vector<P> v;
  for (int i = 0; i < 10; ++i) {
    const float a = (90.0f + 36.0f * i) * kPi / 180.0f;
    const float r = i % 2 == 0 ? 0.8f : 0.34f;
    v.push_back({r * std::cos(a), r * std::sin(a) - 0.04f});
  }
  // Not convex: a point is inside when it lies in the inner pentagon or one of the five tips.
  std::vector<P> inner;
  for (int i = 1; i < 10; i += 2) inner.push_back(v[static_cast<size_t>(i)]);
  float d = Polygon(p, inner);
  for (int i = 0; i < 10; i += 2)
    d = Union(d, Polygon(p, {v[static_cast<size_t>((i + 9) % 10)], v[static_cast<size_t>(i)],
                             v[static_cast<size_t>(i + 1)]}));
  return d;
}

float View(P p) {
  // An eye: the lens of two circles, its iris and pupil.
  const float lens = std::max(Circle(p, {0, -0.62f}, 0.98f), Circle(p, {0, 0.62f}, 0.98f));
  float d = Cut(lens, std::max(Circle(p, {0, -0.62f}, 0.86f), Circle(p, {0, 0.62f}, 0.86f)));
  return Union(d, Cut(Circle(p, {0, 0}, 0.26f), Circle(p, {0.08f, 0.08f}, 0.07f)));
}

float Pause(P p) { return Union(Box(p, {-0.26f, 0}, 0.13f, 0.56f, 0.05f), Box(p, {0.26f, 0}, 0.13f, 0.56f, 0.05f)); }

float Lock(P p) {
  float d = Cut(Box(p, {0, -0.25f}, 0.5f, 0.38f, 0.08f), Circle(p, {0, -0.2f}, 0.1f));
  d = Cut(d, Box(p, {0, -0.36f}, 0.04f, 0.14f));
  return Union(d, Arc(p, {0, 0.13f}, 0.32f, 0.08f, 0.0f, 180.0f));
}

float Stopwatch(P p) {
  // The challenge's time goal: a dial with its crown and one hand past the hour.
  float d = Ring(p, {0, -0.1f}, 0.58f, 0.08f);
  d = Union(d, Box(p, {0, 0.62f}, 0.14f, 0.07f, 0.02f));
  d = Union(d, Stroke(p, {0, 0.48f}, {0, 0.56f}, 0.06f));
  d = Union(d, Stroke(p, {0, -0.1f}, {0.26f, 0.2f}, 0.065f));
  return Union(d, Circle(p, {0, -0.1f}, 0.1f));
}

// A bike on its back wheel, the frame raised `deg` above level, seen from the side.
float WheelieBike(P p, float deg) {
  const P rear{-0.42f, -0.52f};
  const P front = rear + Rot({0.78f, 0.0f}, deg);
  float d = Union(Ring(p, rear, 0.24f, 0.06f), Ring(p, front, 0.24f, 0.06f));
  return Union(d, Stroke(p, rear, front, 0.07f));
}

float TrickA(P p) {
  // Trick A: a low wheelie and the letter A.
  float d = WheelieBike(p, 28.0f);
  d = Union(d, Stroke(p, {0.28f, 0.2f}, {0.5f, 0.8f}, 0.07f));
  d = Union(d, Stroke(p, {0.5f, 0.8f}, {0.72f, 0.2f}, 0.07f));
  return Union(d, Stroke(p, {0.37f, 0.44f}, {0.63f, 0.44f}, 0.06f));
}

float TrickB(P p) {
  // Trick B: a steep wheelie, the hand on the ground, and the letter B.
  float d = WheelieBike(p, 62.0f);
  d = Union(d, Stroke(p, {-0.85f, -0.8f}, {0.2f, -0.8f}, 0.05f));
  d = Union(d, Stroke(p, {0.36f, 0.16f}, {0.36f, 0.84f}, 0.07f));
  d = Union(d, Arc(p, {0.52f, 0.68f}, 0.16f, 0.07f, -90.0f, 90.0f));
  d = Union(d, Arc(p, {0.54f, 0.34f}, 0.18f, 0.07f, -90.0f, 90.0f));
  d = Union(d, Stroke(p, {0.36f, 0.84f}, {0.52f, 0.84f}, 0.07f));
  d = Union(d, Stroke(p, {0.36f, 0.52f}, {0.54f, 0.52f}, 0.07f));
  return Union(d, Stroke(p, {0.36f, 0.16f}, {0.54f, 0.16f}, 0.07f));
}

float Left(P p) { return Polygon(p, {{0.45f, -0.62f}, {0.45f, 0.62f}, {-0.6f, 0.0f}}); }
float Right(P p) { return Left({-p.x, p.y}); }

bool WriteIcon(const std::string& path, const Shape& shape) {
  std::vector<uint8_t> rgba(kSize * kSize * 4);
  const float px = 2.0f / kSize;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // Row 0 of the file is the top of the picture.
      const P p{(x + 0.5f) * px - 1.0f, 1.0f - (y + 0.5f) * px};
      const float d = shape(p);
      const float core = std::clamp(0.5f - d / px, 0.0f, 1.0f);
      const float rim = std::clamp(0.5f - (d - kRim) / px, 0.0f, 1.0f) * 0.9f;
      const float a = core + rim * (1.0f - core);
      const float white = a > 0.0f ? core / a : 0.0f;
      uint8_t* o = &rgba[(static_cast<size_t>(y) * kSize + x) * 4];
      o[0] = o[1] = o[2] = static_cast<uint8_t>(std::lround(255.0f * white));
      o[3] = static_cast<uint8_t>(std::lround(255.0f * a));
    }
  return stbi_write_png(path.c_str(), kSize, kSize, 4, rgba.data(), kSize * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: uiicons OUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  // The folder and its parents (generated/ui/icons).
  for (size_t i = 1; i <= dir.size(); ++i)
    if (i == dir.size() || dir[i] == '/') mkdir(dir.substr(0, i).c_str(), 0755);
  const std::pair<const char*, Shape> icons[] = {
      {"throttle", Throttle}, {"brake", Brake}, {"wheelie", Wheelie}, {"rev", Rev},   {"sitstand", SitStand},
      {"trick", Trick},       {"view", View},   {"pause", Pause},     {"lock", Lock}, {"left", Left},
      {"right", Right},       {"stopwatch", Stopwatch}, {"trick_a", TrickA}, {"trick_b", TrickB},
  };
  for (const auto& [name, shape] : icons) {
    const std::string path = dir + "/" + name + ".png";
    if (!WriteIcon(path, shape)) {
      std::fprintf(stderr, "uiicons: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
