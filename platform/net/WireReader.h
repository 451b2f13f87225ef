#pragma once
/// Reads the game's wire encodings from bytes that came from outside. Every read checks the
/// bounds; the first failure makes the reader fail for good, later reads return defaults, and
/// error() names what was wrong. Decoders read everything, then check ok() and AtEnd().
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zel {

class WireReader {
 public:
  explicit WireReader(std::span<const uint8_t> data) : data_(data) {}

  uint8_t ReadByte();
  bool ReadBool();
  float ReadFloat();
  uint16_t ReadUInt16();
  uint32_t ReadUInt32();
  int64_t ReadInt64();
  uint64_t ReadVarUInt();
  int64_t ReadVarInt();
  std::optional<std::string> ReadString();
  std::optional<std::vector<uint8_t>> ReadBytes();
  std::optional<std::vector<float>> ReadFloats();
  /// A var-uint that must be at most `max` (counts, indices).
  uint64_t ReadVarUIntAtMost(uint64_t max, const char* what);

  bool ok() const { return error_.empty(); }
  /// Every byte consumed.
  bool AtEnd() const { return pos_ == data_.size(); }
  size_t remaining() const { return data_.size() - pos_; }
  const std::string& error() const { return error_; }
  /// Marks the input malformed (decoders use it for their own checks); the first reason stays.
  void Fail(std::string why);
  /// ok() and AtEnd(); otherwise an error naming the trailing bytes.
  bool Finish();

 private:
  bool Need(size_t n, const char* what);
  uint64_t ReadLE(int count);
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  std::string error_;
};

}  // namespace zel
