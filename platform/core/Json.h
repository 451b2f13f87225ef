#pragma once
/// JSON of plain records, fields in declaration order (the ZEL_FIELDS list). Vectors are
/// written as {"x":..,"y":..,"z":..}, colours as {"r":..,"g":..,"b":..,"a":..}. Reading is
/// lenient: unknown members are ignored and missing ones keep their values; a wrong type or
/// text that is not JSON fails and leaves the record unchanged.
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "platform/core/FieldReader.h"
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"
#include "platform/core/Result.h"

namespace zel {

using ordered_json = nlohmann::ordered_json;

class JsonWriter {
 public:
  template <class T>
  void operator()(const char* name, const T& field) {
    out[name] = Write(field);
  }
  template <class T>
  static ordered_json Write(const T& v) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, bool> || std::is_arithmetic_v<U> || std::is_same_v<U, std::string>) {
      return ordered_json(v);
    } else if constexpr (std::is_enum_v<U>) {
      return ordered_json(static_cast<long long>(v));
    } else if constexpr (std::is_same_v<U, Color>) {
      ordered_json o = ordered_json::object();
      o["r"] = v.r; o["g"] = v.g; o["b"] = v.b; o["a"] = v.a;
      return o;
    } else if constexpr (std::is_same_v<U, Vec2> || std::is_same_v<U, Vec3> || std::is_same_v<U, Vec4>) {
      static const char* names[] = {"x", "y", "z", "w"};
      ordered_json o = ordered_json::object();
      for (int i = 0; i < static_cast<int>(U::length()); ++i) o[names[i]] = v[i];
      return o;
    } else if constexpr (std::is_same_v<U, Quat>) {
      ordered_json o = ordered_json::object();
      o["x"] = v.x; o["y"] = v.y; o["z"] = v.z; o["w"] = v.w;
      return o;
    } else if constexpr (IsStdVector<U>::value || IsStdArray<U>::value) {
      ordered_json a = ordered_json::array();
      for (auto& e : v) a.push_back(Write(e));
      return a;
    } else {
      JsonWriter w;
      const_cast<U&>(v).ReflectFields(w);
      return w.out;
    }
  }
  ordered_json out = ordered_json::object();
};

/// The record as JSON text, compact or indented.
template <class T>
std::string ToJson(const T& record, bool prettyPrint = false) {
  return JsonWriter::Write(record).dump(prettyPrint ? 4 : -1);
}

/// Reads `text` into `record`; on failure the record is left unchanged.
template <class T>
Result<void> FromJsonInto(const std::string& text, T& record) {
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) return Error{"not valid JSON"};
  if (!j.is_object()) return Error{"not a JSON object"};
  T copy = record;
  FieldReader r(j, false);
  copy.ReflectFields(r);
  if (r.failed()) return Error{r.error()};
  record = std::move(copy);
  return {};
}

/// A new record read from `text` (defaults for missing members).
template <class T>
Result<T> FromJson(const std::string& text) {
  T rec{};
  auto r = FromJsonInto(text, rec);
  if (!r) return Error{r.error()};
  return rec;
}

}  // namespace zel
