#pragma once
/// Random numbers and noise.
#include <cstdint>
#include <random>

namespace zel {

class Random {
 public:
  /// Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  /// Uniform float in [minInclusive, maxInclusive].
  float Range(float minInclusive, float maxInclusive);
  /// Uniform float in [0, 1].
  float Value();
  void Seed(uint32_t seed) { gen_.seed(seed); }

 private:
  std::mt19937 gen_{std::random_device{}()};
};

/// A byte generator with the default seed: the same sequence on every run.
class ByteGenerator {
 public:
  uint8_t NextByte() { return static_cast<uint8_t>(gen_() & 0xFF); }
  void NextBytes(uint8_t* out, size_t n) {
    for (size_t i = 0; i < n; ++i) out[i] = NextByte();
  }

 private:
  std::mt19937 gen_;  // default-seeded on purpose
};

/// Two-dimensional Perlin noise, about 0..1 (0.5 at integer lattice points).
float PerlinNoise(float x, float y);

}  // namespace zel
