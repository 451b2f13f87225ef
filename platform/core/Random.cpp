/*
 * Draws uniform numbers from the generator held by each Random object and maps Perlin noise to
 * 0..1.
 */
#include "platform/core/Random.h"

#include <stb/stb_perlin.h>

namespace zel {

int Random::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  // The distribution includes both ends: Range(0, 3) draws from 0..2.
  return std::uniform_int_distribution<int>(lo, hi - 1)(gen_);
}

float Random::Range(float lo, float hi) {
  if (hi <= lo) return lo;
  return std::uniform_real_distribution<float>(lo, hi)(gen_);
}

float Random::Value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(gen_); }

float PerlinNoise(float x, float y) {
  float n = stb_perlin_noise3(x, y, 0.0f, 0, 0, 0);  // about -1..1
  float v = 0.5f + 0.5f * n;
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

}  // namespace zel
