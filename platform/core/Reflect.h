#pragma once
#include <string>
#include <vector>

/// Field lists. A behaviour or plain record lists its authored fields once, in declaration order:
///
///   struct RespawnInfo { Vec3 point; Quat dir; ZEL_FIELDS(point, dir) };
///
/// which defines `template <class V> void ReflectFields(V& v)` calling v("point", point), ...
/// Template loading, JSON of records and error messages all walk this one list.

#define ZEL_PARENS ()
#define ZEL_EXPAND(...) ZEL_EXPAND4(ZEL_EXPAND4(ZEL_EXPAND4(ZEL_EXPAND4(__VA_ARGS__))))
#define ZEL_EXPAND4(...) ZEL_EXPAND3(ZEL_EXPAND3(ZEL_EXPAND3(ZEL_EXPAND3(__VA_ARGS__))))
#define ZEL_EXPAND3(...) ZEL_EXPAND2(ZEL_EXPAND2(ZEL_EXPAND2(ZEL_EXPAND2(__VA_ARGS__))))
#define ZEL_EXPAND2(...) ZEL_EXPAND1(ZEL_EXPAND1(ZEL_EXPAND1(ZEL_EXPAND1(__VA_ARGS__))))
#define ZEL_EXPAND1(...) __VA_ARGS__
#define ZEL_FOR_EACH(macro, ...) __VA_OPT__(ZEL_EXPAND(ZEL_FOR_EACH_HELPER(macro, __VA_ARGS__)))
#define ZEL_FOR_EACH_HELPER(macro, a1, ...) macro(a1) __VA_OPT__(ZEL_FOR_EACH_AGAIN ZEL_PARENS(macro, __VA_ARGS__))
#define ZEL_FOR_EACH_AGAIN() ZEL_FOR_EACH_HELPER
#define ZEL_FIELD_VISIT(f) v(#f, f);

#define ZEL_FIELDS(...)                      \
 public:                                     \
  template <class V>                         \
  void ReflectFields(V& v) {                 \
    ZEL_FOR_EACH(ZEL_FIELD_VISIT, __VA_ARGS__) \
  }

namespace zel {

template <class T, class V>
concept Reflectable = requires(T& t, V& v) { t.ReflectFields(v); };

/// A visitor that only collects field names (tests and tools use it).
struct FieldNameCollector {
  std::vector<std::string> names;
  template <class T>
  void operator()(const char* name, T&) { names.emplace_back(name); }
};

}  // namespace zel
