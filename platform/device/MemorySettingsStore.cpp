/*
 * Applies each flush to a second map kept beside the live values.
 */
#include "platform/device/MemorySettingsStore.h"

namespace zel {

// persisted_ takes its copy first, because Load then moves `values` away.
MemorySettingsStore::MemorySettingsStore(std::map<std::string, SettingValue, std::less<>> values)
    : persisted_(values) {
  Load(std::move(values));
}

Result<void> MemorySettingsStore::Persist(const Changes& changes) {
  for (const auto& [key, value] : changes) {
    if (value) persisted_.insert_or_assign(key, *value);
    else persisted_.erase(key);
  }
  return {};
}

}  // namespace zel
