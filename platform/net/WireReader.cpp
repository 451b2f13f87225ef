/*
 * Decodes the wire formats from a byte span through a single cursor, pos_. Each read goes through
 * Need or an explicit length check before touching data_, and ReadLE then assembles the
 * little-endian numbers. The first failure is kept in error_ and moves the cursor to the end, so a
 * decoder can read all its fields in a row and check for errors once.
 */
#include "platform/net/WireReader.h"

#include <bit>

#include "platform/net/WireWriter.h"

namespace zel {
namespace {

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or values past U+10FFFF.
bool ValidUtf8(const std::string& s) {
  size_t i = 0, n = s.size();
  while (i < n) {
    auto c = static_cast<unsigned char>(s[i]);
    // The top bits of the lead byte give the sequence length, 0 meaning it cannot start one. For
    // C3 A9, 0xC3 >> 5 is 6, so len is 2 and cp becomes (3 << 6) | 0x29 = U+00E9.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > n) return false;
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 2) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin holds the smallest value that needs each length: C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

}  // namespace

// AtEnd() is true after a failure as well, so it proves nothing without ok().
void WireReader::Fail(std::string why) {
  if (error_.empty()) error_ = std::move(why);
  pos_ = data_.size();
}

bool WireReader::Need(size_t n, const char* what) {
  if (!ok()) return false;
  // pos_ never passes the end, so this subtraction cannot wrap, whereas pos_ + n could for a huge
  // n.
  if (data_.size() - pos_ < n) {
    Fail(std::string("short input reading ") + what);
    return false;
  }
  return true;
}

// Does no bounds check: the caller must have made sure that count bytes remain.
uint64_t WireReader::ReadLE(int count) {
  uint64_t v = 0;
  for (int i = 0; i < count; ++i) v |= static_cast<uint64_t>(data_[pos_ + i]) << (8 * i);
  pos_ += count;
  return v;
}

uint8_t WireReader::ReadByte() { return Need(1, "a byte") ? static_cast<uint8_t>(ReadLE(1)) : 0; }

bool WireReader::ReadBool() {
  uint8_t b = ReadByte();
  if (b > 1) Fail("bool is neither 0 nor 1");
  return ok() && b == 1;
}

float WireReader::ReadFloat() {
  return Need(4, "a float") ? std::bit_cast<float>(static_cast<uint32_t>(ReadLE(4))) : 0.0f;
}
uint16_t WireReader::ReadUInt16() { return Need(2, "a uint16") ? static_cast<uint16_t>(ReadLE(2)) : 0; }
uint32_t WireReader::ReadUInt32() { return Need(4, "a uint32") ? static_cast<uint32_t>(ReadLE(4)) : 0; }
int64_t WireReader::ReadInt64() { return Need(8, "an int64") ? static_cast<int64_t>(ReadLE(8)) : 0; }

// The first byte selects the form. For 242 followed by 5 the result is 240 + (1 << 8) + 5 = 501.
// The two bytes after 249 come high byte first, unlike the little-endian bytes after 250..255.
uint64_t WireReader::ReadVarUInt() {
  if (!Need(1, "a var-uint")) return 0;
  uint8_t a0 = data_[pos_++];
  if (a0 <= 240) return a0;
  if (a0 <= 248) {
    if (!Need(1, "a var-uint")) return 0;
    return 240 + ((static_cast<uint64_t>(a0) - 241) << 8) + data_[pos_++];
  }
  if (a0 == 249) {
    if (!Need(2, "a var-uint")) return 0;
    uint64_t v = 2288 + (static_cast<uint64_t>(data_[pos_]) << 8) + data_[pos_ + 1];
    pos_ += 2;
    return v;
  }
  int n = a0 - 247;  // 250..255: 3..8 bytes
  return Need(n, "a var-uint") ? ReadLE(n) : 0;
}

uint64_t WireReader::ReadVarUIntAtMost(uint64_t max, const char* what) {
  uint64_t v = ReadVarUInt();
  if (ok() && v > max) Fail(std::string(what) + " out of range");
  return ok() ? v : 0;
}

int64_t WireReader::ReadVarInt() {
  uint64_t u = ReadVarUInt();
  // Undoes zig-zag: ~(u & 1) + 1 is 0 for even u and all ones for odd u, so 5 gives 2 ^ -1 = -3.
  return static_cast<int64_t>((u >> 1) ^ (~(u & 1) + 1));
}

std::optional<std::string> WireReader::ReadString() {
  uint16_t len = ReadUInt16();
  if (!ok() || len == 0) return std::nullopt;
  size_t n = len - 1u;
  if (!Need(n, "string bytes")) return std::nullopt;
  std::string s(reinterpret_cast<const char*>(data_.data() + pos_), n);
  pos_ += n;
  if (!ValidUtf8(s)) {
    Fail("string is not UTF-8");
    return std::nullopt;
  }
  return s;
}

std::optional<std::vector<uint8_t>> WireReader::ReadBytes() {
  uint64_t len = ReadVarUInt();
  if (!ok() || len == 0) return std::nullopt;
  uint64_t n = len - 1;
  // Compare with what is left before allocating: a count never makes us reserve memory.
  if (!ok() || n > remaining()) {
    Fail("byte array longer than the input");
    return std::nullopt;
  }
  std::vector<uint8_t> out(data_.begin() + pos_, data_.begin() + pos_ + n);
  pos_ += n;
  return out;
}

std::optional<std::vector<float>> WireReader::ReadFloats() {
  uint64_t len = ReadVarUInt();
  if (!ok() || len == 0) return std::nullopt;
  uint64_t n = len - 1;
  // Checking the cap first also keeps n * 4 below from overflowing.
  if (n > WireWriter::kMaxFloatCount) {
    Fail("float array longer than 16777216");
    return std::nullopt;
  }
  if (n * 4 > remaining()) {
    Fail("float array longer than the input");
    return std::nullopt;
  }
  std::vector<float> out(n);
  for (auto& f : out) f = std::bit_cast<float>(static_cast<uint32_t>(ReadLE(4)));
  return out;
}

bool WireReader::Finish() {
  if (ok() && !AtEnd()) Fail(std::to_string(remaining()) + " trailing bytes");
  return ok();
}

}  // namespace zel
