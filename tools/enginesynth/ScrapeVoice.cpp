/*
 * Builds a scraping sound from white noise through three parallel resonators, plus short random
 * bursts through a narrower one. A slow swell scales the mix, then a high-pass and a soft limiter
 * finish it. The same seed, rate and length repeat the clip.
 */
#include "ScrapeVoice.h"

#include <cmath>
#include <random>

namespace synth {

namespace {
constexpr double kPi = 3.14159265358979323846;

struct Resonator {
  double a1 = 0, a2 = 0, g = 0, y1 = 0, y2 = 0;
  void Set(double hz, double bw, double rate) {
    // A wider band gives a smaller radius and a faster decay; any positive bandwidth keeps it
    // below 1, so the ringing dies out.
    const double r = std::exp(-kPi * bw / rate);
    a1 = 2 * r * std::cos(2 * kPi * hz / rate);
    a2 = -r * r;
    g = 1 - r;
  }
  double Run(double x) {
    const double y = g * x + a1 * y1 + a2 * y2;
    y2 = y1;
    y1 = y;
    return y;
  }
};
}  // namespace

std::vector<float> RenderScrape(size_t samples, int rate, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> uni(-1.0, 1.0);
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  Resonator bands[3];
  bands[0].Set(1400, 900, rate);
  bands[1].Set(3100, 1600, rate);
  bands[2].Set(6200, 2500, rate);
  Resonator grit;
  grit.Set(4800, 600, rate);
  const double len = static_cast<double>(samples) / rate;
  double hp1 = 0, hpOut = 0, gritEnv = 0;
  std::vector<float> out(samples);
  for (size_t n = 0; n < samples; ++n) {
    const double t = static_cast<double>(n) / rate;
    // Swell: whole numbers of periods over the clip, so it loops.
    const double swell = 0.75 + 0.12 * std::sin(2 * kPi * 3 * t / len) + 0.08 * std::sin(2 * kPi * 7 * t / len + 1.3) +
                         0.05 * std::sin(2 * kPi * 13 * t / len + 0.4);
    const double w = uni(rng);
    double s = 0.9 * bands[0].Run(w) + 1.1 * bands[1].Run(w) + 0.6 * bands[2].Run(w);
    // Grit: stones and seams of the road hitting the tail.
    if (chance(rng) < 260.0 / rate) gritEnv = 0.6 + 0.4 * chance(rng);
    // The burst decays with a 4 ms time constant, 192 samples at 48000 Hz. A new hit replaces the
    // level instead of adding to it.
    gritEnv *= std::exp(-1.0 / (0.004 * rate));
    s += 2.0 * grit.Run(uni(rng) * gritEnv);
    s *= swell * 2.0;
    // Take away the rumble below the grind.
    const double hp = s - hp1 + 0.99 * hpOut;
    hp1 = s;
    hpOut = hp;
    // tanh bounds the output to -1..1.
    out[n] = static_cast<float>(std::tanh(hp));
  }
  return out;
}

}  // namespace synth
