/*
 * Appends each value to one growing byte buffer, in the forms WireReader decodes. The fixed-size
 * numbers and the long var-uints go through WriteLE, lowest byte first. Strings and arrays carry
 * their length plus one, which leaves 0 free to mean absent.
 */
#include "platform/net/WireWriter.h"

#include <bit>

namespace zel {

void WireWriter::WriteLE(uint64_t v, int count) {
  for (int i = 0; i < count; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void WireWriter::WriteFloat(float f) { WriteLE(std::bit_cast<uint32_t>(f), 4); }
void WireWriter::WriteUInt16(uint16_t v) { WriteLE(v, 2); }
void WireWriter::WriteUInt32(uint32_t v) { WriteLE(v, 4); }
void WireWriter::WriteInt64(int64_t v) { WriteLE(static_cast<uint64_t>(v), 8); }

// Picks the shortest form that holds v. For 3000 the third range applies: 3000 - 2288 = 712,
// written as 249, 2, 200.
void WireWriter::WriteVarUInt(uint64_t v) {
  if (v <= 240) {
    WriteByte(static_cast<uint8_t>(v));
  } else if (v <= 2287) {
    WriteByte(static_cast<uint8_t>(((v - 240) >> 8) + 241));
    WriteByte(static_cast<uint8_t>((v - 240) & 255));
  } else if (v <= 67823) {
    WriteByte(249);
    WriteByte(static_cast<uint8_t>((v - 2288) >> 8));
    WriteByte(static_cast<uint8_t>((v - 2288) & 255));
  } else {
    // 250..255 carry the value in 3..8 little-endian bytes.
    int n = 3;
    while (n < 8 && (v >> (8 * n)) != 0) ++n;
    WriteByte(static_cast<uint8_t>(247 + n));
    WriteLE(v, n);
  }
}

void WireWriter::WriteVarInt(int64_t n) {
  // Zig-zag keeps small negatives short: -3 becomes 5, a single byte. The shift is done unsigned
  // so that large values cannot overflow a signed type.
  uint64_t u = (static_cast<uint64_t>(n) << 1) ^ static_cast<uint64_t>(n >> 63);
  WriteVarUInt(u);
}

bool WireWriter::WriteString(const std::optional<std::string>& s) {
  if (!s) {
    WriteUInt16(0);
    return true;
  }
  // 65534 bytes give the prefix 65535, the most a uint16 holds.
  if (s->size() > kMaxStringBytes) return false;
  WriteUInt16(static_cast<uint16_t>(s->size() + 1));
  bytes_.insert(bytes_.end(), s->begin(), s->end());
  return true;
}

void WireWriter::WriteBytes(const std::optional<std::vector<uint8_t>>& b) {
  if (!b) return WriteVarUInt(0);
  WriteVarUInt(b->size() + 1);
  WriteRaw(*b);
}

bool WireWriter::WriteFloats(const std::optional<std::vector<float>>& f) {
  if (!f) {
    WriteVarUInt(0);
    return true;
  }
  if (f->size() > kMaxFloatCount) return false;
  WriteVarUInt(f->size() + 1);
  for (float x : *f) WriteFloat(x);
  return true;
}

}  // namespace zel
