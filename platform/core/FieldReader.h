#pragma once
/// Reads a component's or record's fields from a JSON object, walking the ZEL_FIELDS list.
/// Strict mode (templates) fails on unknown members and wrong types with one message naming
/// the field; lenient mode (records from outside) ignores unknown members. Node and component
/// references are collected and resolved by the template loader once the tree exists.
#include <array>
#include <cstdio>
#include <cmath>
#include <limits>
#include <functional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/AssetStore.h"
#include "platform/core/Component.h"
#include "platform/core/Curve.h"
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"
#include "platform/core/Weak.h"

namespace zel {

class Node;
class Engine;

/// A reference written as a path, resolved after the whole template is built.
struct PendingRef {
  std::string path;
  Node* scope = nullptr;
  std::string where;
  /// Assigns the resolved node; returns false when the node lacks the wanted component.
  std::function<bool(Node*)> assign;
};

template <class T>
struct IsStdVector : std::false_type {};
template <class T, class A>
struct IsStdVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsStdArray : std::false_type {};
template <class T, size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};

class FieldReader {
 public:
  using json = nlohmann::json;
  FieldReader(const json& obj, bool strict, Engine* engine = nullptr, Node* scope = nullptr,
              std::vector<PendingRef>* refs = nullptr)
      : obj_(obj), strict_(strict), engine_(engine), scope_(scope), refs_(refs) {}

  template <class T>
  void operator()(const char* name, T& field) {
    if (failed_) return;
    auto it = obj_.find(name);
    if (it == obj_.end()) return;
    seen_.insert(name);
    Read(*it, field, name);
  }

  /// After ReflectFields: fails on members that name no field (strict mode only).
  void CheckUnknown(const std::set<std::string>& ignore = {}) {
    if (!strict_ || failed_ || !obj_.is_object()) return;
    for (auto& [k, v] : obj_.items())
      if (!seen_.count(k) && !ignore.count(k)) return Fail(k, "unknown field");
  }
  /// After ReflectFields: the record's own limits (a `void CheckFields(FieldReader&) const`
  /// member that calls Positive, AtLeast, Within or Require for the values that must hold).
  template <class T>
  void CheckLimits(const T& obj) {
    if constexpr (requires { obj.CheckFields(*this); }) {
      if (!failed_) obj.CheckFields(*this);
    }
  }
  /// Limit checks for CheckFields; the first failure is the reader's error.
  template <class N>
  void Positive(const char* field, N value) {
    if (!(value > 0)) Fail(field, "must be greater than 0 (is " + Show(value) + ")");
  }
  template <class N>
  void AtLeast(const char* field, N value, N lo) {
    if (!(value >= lo)) Fail(field, "must be at least " + Show(lo) + " (is " + Show(value) + ")");
  }
  template <class N>
  void Within(const char* field, N value, N lo, N hi) {
    if (!(value >= lo && value <= hi))
      Fail(field, "must be from " + Show(lo) + " to " + Show(hi) + " (is " + Show(value) + ")");
  }
  void Require(bool ok, const char* field, const std::string& text) {
    if (!ok) Fail(field, text);
  }

  /// A JSON number as a finite value of type F (false when not a number, infinite or beyond F).
  template <class F>
  static bool FiniteNumber(const json& j, F& out) {
    if (!j.is_number()) return false;
    double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<F>::max())) return false;
    out = static_cast<F>(d);
    return true;
  }
  /// A JSON number as a whole value of type I (false when fractional or out of I's range).
  template <class I>
  static bool WholeNumber(const json& j, I& out) {
    if (j.is_number_unsigned()) {
      auto v = j.get<unsigned long long>();
      if (v > static_cast<unsigned long long>(std::numeric_limits<I>::max())) return false;
      out = static_cast<I>(v);
      return true;
    }
    if (j.is_number_integer()) {
      auto v = j.get<long long>();
      if constexpr (std::is_unsigned_v<I>) {
        if (v < 0 || static_cast<unsigned long long>(v) > std::numeric_limits<I>::max()) return false;
      } else {
        if (v < static_cast<long long>(std::numeric_limits<I>::min()) ||
            v > static_cast<long long>(std::numeric_limits<I>::max()))
          return false;
      }
      out = static_cast<I>(v);
      return true;
    }
    if (!j.is_number_float()) return false;
    double d = j.get<double>();
    // Checked against the range before the cast: converting an out-of-range double is undefined.
    if (!std::isfinite(d) || d != std::floor(d) || d < static_cast<double>(std::numeric_limits<I>::min()) ||
        d > static_cast<double>(std::numeric_limits<I>::max()))
      return false;
    out = static_cast<I>(d);
    return true;
  }

  /// Prefix of the messages of references that fail to resolve ("file: node 'X': Type ").
  void SetRefPrefix(std::string p) { refPrefix_ = std::move(p); }
  bool failed() const { return failed_; }
  const std::string& error() const { return error_; }

  template <class T>
  void Read(const json& j, T& out, const std::string& where) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, bool>) {
      if (!j.is_boolean()) return Fail(where, "expected true or false");
      out = j.get<bool>();
    } else if constexpr (std::is_enum_v<U>) {
      using I = std::underlying_type_t<U>;
      I v{};
      if (!j.is_number_integer() || !WholeNumber(j, v)) return Fail(where, "expected a whole number");
      out = static_cast<U>(v);
    } else if constexpr (std::is_integral_v<U>) {
      if (!j.is_number()) return Fail(where, "expected a whole number");
      if (!WholeNumber(j, out))
        return Fail(where, "expected a whole number from " + std::to_string(std::numeric_limits<U>::min()) + " to " +
                               std::to_string(std::numeric_limits<U>::max()));
    } else if constexpr (std::is_floating_point_v<U>) {
      if (!j.is_number()) return Fail(where, "expected a number");
      if (!FiniteNumber(j, out)) return Fail(where, "expected a finite number");
    } else if constexpr (std::is_same_v<U, std::string>) {
      if (!j.is_string()) return Fail(where, "expected a string");
      out = j.get<std::string>();
    } else if constexpr (std::is_same_v<U, Color>) {
      ReadColor(j, out, where);
    } else if constexpr (std::is_same_v<U, Vec2> || std::is_same_v<U, Vec3> || std::is_same_v<U, Vec4>) {
      ReadVec(j, &out[0], static_cast<int>(U::length()), where);
    } else if constexpr (std::is_same_v<U, Quat>) {
      ReadQuat(j, out, where);
    } else if constexpr (std::is_same_v<U, Curve>) {
      ReadCurve(j, out, where);
    } else if constexpr (IsWeak<U>::value) {
      using E = typename U::element_type;
      if constexpr (std::is_same_v<E, Node>) {
        ReadRef(j, where, [&out](Node* n) { out = n; return true; });
      } else {
        ReadRef(j, where, [&out](Node* n) {
          E* c = nullptr;
          bool ok = AssignComponent<E>(n, c);
          out = c;
          return ok;
        });
      }
    } else if constexpr (std::is_same_v<U, Node*>) {
      ReadRef(j, where, [&out](Node* n) { out = n; return true; });
    } else if constexpr (std::is_pointer_v<U> && std::is_base_of_v<Component, std::remove_pointer_t<U>>) {
      using C = std::remove_pointer_t<U>;
      ReadRef(j, where, [&out](Node* n) { return AssignComponent<C>(n, out); });
    } else if constexpr (std::is_pointer_v<U> && std::is_base_of_v<Asset, std::remove_pointer_t<U>>) {
      using A = std::remove_pointer_t<U>;
      ReadAsset<A>(j, out, where);
    } else if constexpr (IsStdVector<U>::value) {
      if (!j.is_array()) return Fail(where, "expected an array");
      out.clear();
      out.resize(j.size());
      for (size_t i = 0; i < j.size() && !failed_; ++i) Read(j[i], out[i], where + "[" + std::to_string(i) + "]");
    } else if constexpr (IsStdArray<U>::value) {
      if (!j.is_array() || j.size() != out.size()) return Fail(where, "expected an array of " + std::to_string(out.size()));
      for (size_t i = 0; i < j.size() && !failed_; ++i) Read(j[i], out[i], where + "[" + std::to_string(i) + "]");
    } else if constexpr (Reflectable<U, FieldReader>) {
      if (!j.is_object()) return Fail(where, "expected an object");
      FieldReader sub(j, strict_, engine_, scope_, refs_);
      sub.SetRefPrefix(refPrefix_);
      out.ReflectFields(sub);
      sub.CheckUnknown();
      sub.CheckLimits(out);
      if (sub.failed()) return Fail(where + "." + sub.errorField_, sub.errorText_);
    } else {
      return Fail(where, "this field cannot be authored");
    }
  }

  /// The asset loader for shared data records: a JSON file read with ReflectFields.
  template <class A>
  static Result<std::unique_ptr<A>> LoadDataAsset(Engine& engine, const std::string& path);

 private:
  void Fail(const std::string& field, const std::string& text) {
    if (failed_) return;
    failed_ = true;
    errorField_ = field;
    errorText_ = text;
    error_ = "field '" + field + "': " + text;
  }
  template <class N>
  static std::string Show(N v) {
    if constexpr (std::is_integral_v<N>) {
      return std::to_string(v);
    } else {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
      return buf;
    }
  }
  void ReadVec(const json& j, float* out, int n, const std::string& where);
  void ReadColor(const json& j, Color& out, const std::string& where);
  void ReadQuat(const json& j, Quat& out, const std::string& where);
  void ReadCurve(const json& j, Curve& out, const std::string& where);
  void ReadRef(const json& j, const std::string& where, std::function<bool(Node*)> assign);
  template <class C>
  static bool AssignComponent(Node* n, C*& out);
  template <class A>
  void ReadAsset(const json& j, A*& out, const std::string& where);
  AssetStore* Assets();

  const json& obj_;
  bool strict_;
  Engine* engine_;
  Node* scope_;
  std::vector<PendingRef>* refs_;
  std::set<std::string> seen_;
  bool failed_ = false;
  std::string error_, errorField_, errorText_;
  std::string refPrefix_;
};

}  // namespace zel

#include "platform/core/Node.h"

namespace zel {

template <class C>
bool FieldReader::AssignComponent(Node* n, C*& out) {
  if (!n) {
    out = nullptr;
    return true;
  }
  out = n->GetComponent<C>();
  return out != nullptr;
}

template <class A>
void FieldReader::ReadAsset(const json& j, A*& out, const std::string& where) {
  if (j.is_null()) {
    out = nullptr;
    return;
  }
  if (!j.is_string()) return Fail(where, "expected an asset path");
  AssetStore* store = Assets();
  if (!store) return Fail(where, "assets cannot be referenced here");
  std::string path = j.get<std::string>();
  if (A* cached = store->Find<A>(path)) {
    out = cached;
    return;
  }
  if constexpr (Reflectable<A, FieldReader> && std::is_default_constructible_v<A>) {
    if (!store->HasLoader(typeid(A))) store->RegisterLoader<A>(&FieldReader::LoadDataAsset<A>);
  }
  auto r = store->Load<A>(path);
  if (!r) return Fail(where, r.error());
  out = r.value();
}

}  // namespace zel

#include "platform/core/Engine.h"

namespace zel {

template <class A>
Result<std::unique_ptr<A>> FieldReader::LoadDataAsset(Engine& engine, const std::string& path) {
  auto text = engine.assets().ReadText(path);
  if (!text) return Error{text.error()};
  json j = json::parse(text.value(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return Error{path + ": not a JSON object"};
  auto a = std::make_unique<A>();
  FieldReader r(j, true, &engine);
  a->ReflectFields(r);
  r.CheckUnknown();
  r.CheckLimits(*a);
  if (r.failed()) return Error{path + ": " + r.error()};
  return a;
}

}  // namespace zel
