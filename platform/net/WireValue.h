#pragma once
/// How each replicated value type is written and read: bool as a byte, int as zig-zag var-int,
/// float as 4 bytes, strings and arrays with "absent" (nullopt) distinct from empty.
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/WireReader.h"
#include "platform/net/WireWriter.h"

namespace zel {

/// A string on the wire; nullopt is "absent", which is not the empty string.
using NetString = std::optional<std::string>;
/// A byte array on the wire; nullopt is "absent".
using NetBytes = std::optional<std::vector<uint8_t>>;
/// A float array on the wire; nullopt is "absent".
using NetFloats = std::optional<std::vector<float>>;

template <class T>
struct WireValue;

template <>
struct WireValue<bool> {
  static bool Write(WireWriter& w, bool v) { w.WriteBool(v); return true; }
  static bool Read(WireReader& r) { return r.ReadBool(); }
};
template <>
struct WireValue<float> {
  static bool Write(WireWriter& w, float v) { w.WriteFloat(v); return true; }
  static float Read(WireReader& r) { return r.ReadFloat(); }
};
template <>
struct WireValue<int> {
  static bool Write(WireWriter& w, int v) { w.WriteVarInt(v); return true; }
  static int Read(WireReader& r) {
    int64_t v = r.ReadVarInt();
    if (v < INT_MIN || v > INT_MAX) r.Fail("int out of range");
    return r.ok() ? static_cast<int>(v) : 0;
  }
};
template <>
struct WireValue<NetString> {
  static bool Write(WireWriter& w, const NetString& v) { return w.WriteString(v); }
  static NetString Read(WireReader& r) { return r.ReadString(); }
};
template <>
struct WireValue<NetBytes> {
  static bool Write(WireWriter& w, const NetBytes& v) { w.WriteBytes(v); return true; }
  static NetBytes Read(WireReader& r) { return r.ReadBytes(); }
};
template <>
struct WireValue<NetFloats> {
  static bool Write(WireWriter& w, const NetFloats& v) { return w.WriteFloats(v); }
  static NetFloats Read(WireReader& r) { return r.ReadFloats(); }
};

/// Arrays count as changed on every assignment of an array; other values when they differ.
template <class T>
constexpr bool kAlwaysChanged = std::is_same_v<T, NetBytes> || std::is_same_v<T, NetFloats>;

}  // namespace zel
