#pragma once
/// Component types by name, so templates can create them and set their fields.
/// Each module registers its types once (RegisterCoreTypes, RegisterPhysicsTypes, ...);
/// registering a name twice keeps the first.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflect.h"
#include "platform/core/FieldReader.h"

namespace zel {

struct TypeEntry {
  std::string name;
  std::function<std::unique_ptr<Component>()> make;
  /// Reads the authored fields from a template (no-op for types without fields).
  std::function<void(Component*, FieldReader&)> read;
  /// Checks the authored values against the type's limits (after read and CheckUnknown).
  std::function<void(Component*, FieldReader&)> check;
  std::vector<std::string> fields;
};

class TypeRegistry {
 public:
  template <class T>
  static void Register(const std::string& name) {
    if (Find(name)) return;
    TypeEntry e;
    e.name = name;
    e.make = [] { return std::make_unique<T>(); };
    if constexpr (Reflectable<T, FieldNameCollector>) {
      e.read = [](Component* c, FieldReader& r) { static_cast<T*>(c)->ReflectFields(r); };
      e.check = [](Component* c, FieldReader& r) { r.CheckLimits(*static_cast<T*>(c)); };
      T probe;
      FieldNameCollector names;
      probe.ReflectFields(names);
      e.fields = names.names;
    }
    Add(typeid(T), std::move(e));
  }
  static const TypeEntry* Find(const std::string& name);
  static std::string NameOf(std::type_index t);
  static std::vector<std::string> Names();

 private:
  static void Add(std::type_index t, TypeEntry e);
};

/// Registers the engine core's own component types.
void RegisterCoreTypes();

}  // namespace zel
