#pragma once
/// A settings store that keeps everything in memory: tests, and the fallback when no file can be
/// opened. `persisted` shows what a flush would have put on disk.
#include "platform/device/SettingsStore.h"

namespace zel {

class MemorySettingsStore : public SettingsStore {
 public:
  MemorySettingsStore() = default;
  /// Starts with `values` as if read from disk.
  explicit MemorySettingsStore(std::map<std::string, SettingValue, std::less<>> values);
  /// The values as of the last flush.
  const std::map<std::string, SettingValue, std::less<>>& persisted() const { return persisted_; }

 protected:
  Result<void> Persist(const Changes& changes) override;

 private:
  std::map<std::string, SettingValue, std::less<>> persisted_;
};

}  // namespace zel
