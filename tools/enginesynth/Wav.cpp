/*
 * Writes a fixed 44-byte header followed by the samples, splitting each number into low byte first
 * so the host's byte order does not matter.
 */
#include "Wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace synth {

namespace {
void Put16(std::ofstream& o, uint16_t v) {
  char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
  o.write(b, 2);
}
void Put32(std::ofstream& o, uint32_t v) {
  char b[4] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff), static_cast<char>((v >> 16) & 0xff),
               static_cast<char>(v >> 24)};
  o.write(b, 4);
}
}  // namespace

bool WriteWav(const std::string& path, const std::vector<float>& samples, int rate) {
  std::ofstream o(path, std::ios::binary | std::ios::trunc);
  if (!o) return false;
  const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  o.write("RIFF", 4);
  // Counts the bytes after this field: 36 of remaining header plus the data, so 100 samples give
  // 236.
  Put32(o, 36 + data);
  o.write("WAVEfmt ", 8);
  Put32(o, 16);
  Put16(o, 1);  // PCM
  Put16(o, 1);  // mono
  Put32(o, static_cast<uint32_t>(rate));
  Put32(o, static_cast<uint32_t>(rate * 2));
  Put16(o, 2);
  Put16(o, 16);
  o.write("data", 4);
  Put32(o, data);
  for (float s : samples) {
    // Clamping first keeps the scaled value within -32767..32767, so the 16-bit cast cannot wrap.
    float c = std::clamp(s, -1.0f, 1.0f);
    Put16(o, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
  }
  return static_cast<bool>(o);
}

}  // namespace synth
