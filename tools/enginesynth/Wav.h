#pragma once
// Writes mono 16-bit PCM WAV files.
#include <string>
#include <vector>

namespace synth {

/// Writes `samples` (-1..1, clipped) as a mono 16-bit WAV at `rate` Hz; false on an I/O error.
bool WriteWav(const std::string& path, const std::vector<float>& samples, int rate);

}  // namespace synth
