/*
 * Holds the component types in two maps, from name to entry and from C++ type to name, created on
 * first use.
 */
#include "platform/core/TypeRegistry.h"

#include <map>

namespace zel {
namespace {
struct Registry {
  std::map<std::string, TypeEntry> byName;
  std::map<std::type_index, std::string> byType;
};
Registry& Reg() {
  static Registry r;
  return r;
}
}  // namespace

const TypeEntry* TypeRegistry::Find(const std::string& name) {
  auto& r = Reg();
  auto it = r.byName.find(name);
  return it != r.byName.end() ? &it->second : nullptr;
}

std::string TypeRegistry::NameOf(std::type_index t) {
  auto& r = Reg();
  auto it = r.byType.find(t);
  return it != r.byType.end() ? it->second : std::string();
}

std::vector<std::string> TypeRegistry::Names() {
  std::vector<std::string> out;
  for (auto& [n, e] : Reg().byName) out.push_back(n);
  return out;
}

// An existing name keeps its entry, but byType takes the newest name, so a type added under two
// names reports the later one.
void TypeRegistry::Add(std::type_index t, TypeEntry e) {
  auto& r = Reg();
  r.byType[t] = e.name;
  r.byName.emplace(e.name, std::move(e));
}

void RegisterCoreTypes() {}

}  // namespace zel
