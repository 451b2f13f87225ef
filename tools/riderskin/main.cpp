// Paints the rider's stock texture: riding gear in the areas of the rider texture layout.
//   riderskin OUT.png
// or a template for painting a shirt or a helmet over (the area bright with a grid, the rest faded):
//   riderskin --template shirt|helmet OUT.png
#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Scripts/Zelvarra/Player/RiderLayout.h"

namespace {

namespace L = Zelvarra::RiderLayout;
constexpr int N = L::kTextureSize;

struct Rgb {
  float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb Scale(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }

// Small stable grain so flat areas do not look plastic.
float Grain(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

bool In(const L::Rect& r, float u, float v) { return u >= r.u0 && u < r.u1 && v >= r.v0 && v < r.v1; }
// Local coordinates 0..1 inside an area.
float Lu(const L::Rect& r, float u) { return (u - r.u0) / (r.u1 - r.u0); }
float Lv(const L::Rect& r, float v) { return (v - r.v0) / (r.v1 - r.v0); }
bool Band(float x, float centre, float half) { return std::fabs(x - centre) < half; }

const Rgb kJacket{0.62f, 0.09f, 0.08f};   // deep red leather
const Rgb kPanel{0.08f, 0.08f, 0.09f};    // black panels
const Rgb kWhite{0.92f, 0.92f, 0.90f};
const Rgb kAccent{0.95f, 0.68f, 0.10f};   // amber piping
const Rgb kTrouser{0.11f, 0.11f, 0.12f};
const Rgb kBoot{0.06f, 0.06f, 0.065f};
const Rgb kSkinTone{0.80f, 0.60f, 0.47f};
const Rgb kVisorTint{0.05f, 0.07f, 0.10f};
const Rgb kArmourGrey{0.55f, 0.56f, 0.58f};

Rgb Paint(float u, float v) {
  if (In(L::kShirtTorso, u, v)) {
    // Around the body (u, front at 0.5, seam at the back) and from waist (0) to neck (1).
    const float a = Lu(L::kShirtTorso, u), h = Lv(L::kShirtTorso, v);
    Rgb c = kJacket;
    if (h < 0.12f || h > 0.9f) c = kPanel;                                   // waist band and collar
    if (Band(a, 0.25f, 0.05f) && h > 0.12f) c = kPanel;                      // side panels
    if (Band(a, 0.75f, 0.05f) && h > 0.12f) c = kPanel;
    if (Band(a, 0.5f, 0.08f) && h > 0.3f && h < 0.8f) c = kWhite;            // chest stripe
    if (Band(a, 0.5f, 0.012f) && h > 0.3f && h < 0.8f) c = kAccent;
    if (Band(a, 0.0f, 0.06f) || Band(a, 1.0f, 0.06f)) c = Mix(c, kPanel, 0.6f);  // back hump
    return c;
  }
  if (In(L::kShirtSleeves, u, v)) {
    const float a = Lu(L::kShirtSleeves, u), h = Lv(L::kShirtSleeves, v);
    Rgb c = kJacket;
    if (Band(a, 0.5f, 0.07f)) c = kWhite;                                    // stripe down the sleeve
    if (Band(a, 0.5f, 0.015f)) c = kAccent;
    if (h < 0.1f) c = kPanel;                                                // cuff
    return c;
  }
  if (In(L::kHelmet, u, v)) {
    const float a = Lu(L::kHelmet, u), h = Lv(L::kHelmet, v);
    Rgb c = kWhite;
    // Crown stripes from the brow (u 0.5) over the top to the nape (u 0 and 1).
    const float m = std::fmin(std::fabs(a - 0.5f), 0.5f - std::fabs(a - 0.5f));  // from the centre line
    if (m < 0.06f && h > 0.35f) c = kJacket;
    if (m < 0.015f && h > 0.35f) c = kAccent;
    if (Band(m, 0.12f, 0.02f) && h > 0.4f) c = kPanel;
    if (h < 0.12f) c = kPanel;                                               // rim
    return c;
  }
  if (In(L::kArmour, u, v)) {
    // Segmented plates: ridges across the part (v runs along it) with dark gaps between.
    const float h = Lv(L::kArmour, v), seg = h * 5.0f - std::floor(h * 5.0f);
    Rgb c = Mix(kPanel, kArmourGrey, 0.35f + 0.25f * std::sin(seg * 3.14159f));
    if (seg < 0.1f) c = kPanel;
    return c;
  }
  if (In(L::kGloves, u, v)) {
    const float a = Lu(L::kGloves, u);
    Rgb c = kPanel;
    if (Band(a, 0.5f, 0.1f)) c = Scale(kArmourGrey, 0.7f);                   // knuckle guard
    return c;
  }
  if (In(L::kTrousers, u, v)) {
    const float a = Lu(L::kTrousers, u), h = Lv(L::kTrousers, v);
    Rgb c = kTrouser;
    if (Band(a, 0.25f, 0.02f) || Band(a, 0.75f, 0.02f)) c = kJacket;         // side piping
    if (Band(h, 0.55f, 0.12f) && Band(a, 0.5f, 0.15f)) c = Scale(kTrouser, 0.6f);  // knee panels
    return c;
  }
  if (In(L::kBoots, u, v)) {
    const float a = Lu(L::kBoots, u), h = Lv(L::kBoots, v);
    Rgb c = kBoot;
    if (Band(a, 0.25f, 0.06f) || Band(a, 0.75f, 0.06f)) c = kWhite;          // side plates
    if (h > 0.92f) c = kJacket;                                              // top band
    return c;
  }
  if (In(L::kSkin, u, v)) return kSkinTone;
  if (In(L::kVisor, u, v)) return Mix(kVisorTint, kWhite, 0.08f * Lv(L::kVisor, v));
  return kPanel;
}

// A template pixel: the stock paint inside the player's area under a grid of 1/32 of the texture,
// with the area's edges and (shirt) the torso's front line and the torso/sleeve seam marked.
Rgb Template(bool shirt, float u, float v) {
  const L::Rect area = shirt ? L::kShirt : L::kHelmet;
  const Rgb stock = Paint(u, v);
  if (!In(area, u, v)) return Mix(stock, Rgb{0.55f, 0.55f, 0.57f}, 0.8f);
  const float px = 1.0f / N;
  auto nearLine = [&](float x, float at, float width) { return std::fabs(x - at) < width * px; };
  if (nearLine(u, area.u0, 3) || nearLine(u, area.u1, 3) || nearLine(v, area.v0, 3) || nearLine(v, area.v1, 3))
    return Rgb{1.0f, 0.48f, 0.1f};
  if (shirt && (nearLine(u, L::kShirtTorso.u1, 2) || nearLine(u, 0.25f, 1.5f))) return Rgb{1.0f, 0.48f, 0.1f};
  const float g = 32.0f;
  if (std::fabs(u * g - std::round(u * g)) < 0.04f || std::fabs(v * g - std::round(v * g)) < 0.04f)
    return Mix(stock, Rgb{1, 1, 1}, 0.35f);
  return stock;
}

}  // namespace

int main(int argc, char** argv) {
  const bool isTemplate = argc == 4 && std::string(argv[1]) == "--template" &&
                          (std::string(argv[2]) == "shirt" || std::string(argv[2]) == "helmet");
  if (argc != 2 && !isTemplate) {
    std::fprintf(stderr, "uso: riderskin SAIDA.png | riderskin --template shirt|helmet SAIDA.png\n");
    return 2;
  }
  const bool shirt = isTemplate && std::string(argv[2]) == "shirt";
  const char* out = argv[argc - 1];
  std::vector<uint8_t> px(static_cast<size_t>(N) * N * 3);
  for (int y = 0; y < N; ++y) {
    // PNG rows run top first; texture v runs up from the bottom.
    const float v = (static_cast<float>(N - 1 - y) + 0.5f) / N;
    for (int x = 0; x < N; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / N;
      // Templates stay flat: they ship in the repository and compress to little.
      Rgb c = isTemplate ? Template(shirt, u, v) : Scale(Paint(u, v), 0.94f + 0.08f * Grain(x, y));
      uint8_t* p = &px[(static_cast<size_t>(y) * N + x) * 3];
      p[0] = static_cast<uint8_t>(std::lround(std::fmin(1.0f, c.r) * 255));
      p[1] = static_cast<uint8_t>(std::lround(std::fmin(1.0f, c.g) * 255));
      p[2] = static_cast<uint8_t>(std::lround(std::fmin(1.0f, c.b) * 255));
    }
  }
  if (!stbi_write_png(out, N, N, 3, px.data(), N * 3)) {
    std::fprintf(stderr, "falha ao gravar %s\n", out);
    return 1;
  }
  return 0;
}
