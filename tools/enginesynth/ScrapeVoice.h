#pragma once
// The tail dragging on asphalt: broadband grinding noise with grit ticks and a slow, uneven
// pressure swell.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace synth {

/// Renders `samples` samples at `rate` Hz; the slow swell repeats exactly over the clip.
std::vector<float> RenderScrape(size_t samples, int rate, uint32_t seed);

}  // namespace synth
