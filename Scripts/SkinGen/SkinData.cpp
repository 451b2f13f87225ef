/*
 * Names a link's cache file from the bytes of its text, so equal links share one name.
 */
#include "Scripts/SkinGen/SkinData.h"

#include <xxhash.h>

#include <cstdio>

namespace Zelvarra {

std::string SkinData::HashOf(const std::string& link) {
  const XXH128_hash_t h = XXH3_128bits(link.data(), link.size());
  // Two halves of 16 digits, padded with zeros to keep the length fixed, and the closing zero.
  char out[33];
  std::snprintf(out, sizeof out, "%016llx%016llx", static_cast<unsigned long long>(h.high64),
                static_cast<unsigned long long>(h.low64));
  return out;
}

}  // namespace Zelvarra
