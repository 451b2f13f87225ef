// zelvarra ride --audio-out: the ride's mix lands in a WAV file, and its pitch climbs through
// each gear and drops at the shifts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "tests/app/BinaryRun.h"

namespace {

class RideAudioOut : public zeltest::BinaryRunTest {};

struct Wav {
  int rate = 0, channels = 0, bits = 0;
  std::vector<float> mono;
};

uint32_t U32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
         uint32_t(uint8_t(s[at + 3])) << 24;
}

Wav ReadWav(const std::string& bytes) {
  Wav w;
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ") != 0) return w;
  w.channels = int(uint8_t(bytes[22]));
  w.rate = int(U32(bytes, 24));
  w.bits = int(uint8_t(bytes[34]));
  const uint32_t data = U32(bytes, 40);
  if (bytes.compare(36, 4, "data") != 0 || 44 + size_t(data) != bytes.size() || w.channels != 2) return w;
  for (size_t i = 44; i + 3 < bytes.size(); i += 4) {
    auto s = [&](size_t k) { return float(int16_t(uint16_t(uint8_t(bytes[k])) | uint16_t(uint8_t(bytes[k + 1])) << 8)); };
    w.mono.push_back((s(i) + s(i + 2)) / 65534.0f);
  }
  return w;
}

/// Strongest frequency between lo and hi Hz of `n` samples from `at` (a Hann-windowed DFT).
float Dominant(const Wav& w, size_t at, size_t n, float lo, float hi) {
  float best = 0, bestF = 0;
  for (float f = lo; f <= hi; f += 2.0f) {
    double re = 0, im = 0;
    const double k = 2 * std::numbers::pi * f / w.rate;
    for (size_t i = 0; i < n; i += 2) {  // every other sample: enough below 12 kHz
      const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(n));
      re += hann * w.mono[at + i] * std::cos(k * double(i));
      im += hann * w.mono[at + i] * std::sin(k * double(i));
    }
    const float p = float(re * re + im * im);
    if (p > best) best = p, bestF = f;
  }
  return bestF;
}

TEST_F(RideAudioOut, RecordedRideClimbsThroughEachGear) {
  const std::string wav = (dir / "ride.wav").string();
  ASSERT_EQ(RunBinary("", "--headless --map 1 --bike 0 --autopilot cruise:120 --duration 9 --audio-out " + wav), 0)
      << err;
  const Wav w = ReadWav(Slurp(wav));
  ASSERT_EQ(w.rate, 48000);
  ASSERT_EQ(w.bits, 16);
  // The whole ride, in step with the engine clock.
  EXPECT_NEAR(double(w.mono.size()) / w.rate, 9.0, 0.1);
  // The pitch in quarter-second windows.
  const size_t win = size_t(w.rate) / 4;
  std::vector<float> f;
  for (size_t at = 0; at + win <= w.mono.size(); at += win) f.push_back(Dominant(w, at, win, 40, 900));
  std::string trace;
  for (float x : f) trace += std::to_string(int(x)) + " ";
  // Rises of the pitch between windows, and the drops of the shifts.
  int rises = 0, drops = 0;
  for (size_t i = 1; i < f.size(); ++i) {
    if (f[i] > f[i - 1] * 1.02f) ++rises;
    if (f[i] < f[i - 1] * 0.93f) ++drops;
  }
  EXPECT_GE(drops, 3) << "a drop at each shift: " << trace;
  EXPECT_GT(rises, 2 * drops) << "climbing between them: " << trace;
}

TEST_F(RideAudioOut, AFileThatCannotBeCreatedFailsWithAMessage) {
  EXPECT_NE(RunBinary("", "--headless --duration 1 --audio-out " + (dir / "no/such/folder/ride.wav").string()), 0);
  EXPECT_NE(err.find("ride.wav"), std::string::npos) << err;
}

}  // namespace
