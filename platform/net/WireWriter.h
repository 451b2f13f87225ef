#pragma once
/// Builds a message in the game's wire encodings (little-endian numbers, var-uint and zig-zag
/// var-int, strings and arrays with "absent" distinct from empty).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

class WireWriter {
 public:
  /// Most bytes a string may encode to (its length prefix is a uint16 of length + 1).
  static constexpr size_t kMaxStringBytes = 65534;
  /// Most floats in a float array.
  static constexpr uint64_t kMaxFloatCount = 16777216;

  void WriteByte(uint8_t b) { bytes_.push_back(b); }
  void WriteBool(bool b) { bytes_.push_back(b ? 1 : 0); }
  void WriteFloat(float f);
  void WriteUInt16(uint16_t v);
  void WriteUInt32(uint32_t v);
  void WriteInt64(int64_t v);
  void WriteVarUInt(uint64_t v);
  void WriteVarInt(int64_t v);
  /// Absent (nullopt) is written as length 0. Text of kMaxStringBytes or more cannot be sent:
  /// returns false and writes nothing.
  bool WriteString(const std::optional<std::string>& s);
  void WriteBytes(const std::optional<std::vector<uint8_t>>& b);
  /// More than kMaxFloatCount floats cannot be sent: returns false and writes nothing.
  bool WriteFloats(const std::optional<std::vector<float>>& f);
  void WriteRaw(std::span<const uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t>& bytes() { return bytes_; }
  size_t size() const { return bytes_.size(); }
  void Clear() { bytes_.clear(); }

 private:
  void WriteLE(uint64_t v, int count);
  std::vector<uint8_t> bytes_;
};

}  // namespace zel
