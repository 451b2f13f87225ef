#include "platform/device/Settings.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/device/MemorySettingsStore.h"
#include "platform/device/SqliteSettingsStore.h"

namespace zel {

Settings::~Settings() { store_.reset(); }

SettingsStore& Settings::store() {
  if (store_) return *store_;
  Device& device = engine_.GetSystem<Device>();
  if (engine_.headless() && !device.overrideDataPath) {
    store_ = std::make_unique<MemorySettingsStore>();
    return *store_;
  }
  const std::string folder = device.PersistentDataPath();
  if (!folder.empty()) store_ = SqliteSettingsStore::Open(folder + kFileName);
  // The game starts whatever happened to its saved data (the cause is already in the log).
  if (!store_) store_ = std::make_unique<MemorySettingsStore>();
  return *store_;
}

void Settings::Use(std::unique_ptr<SettingsStore> s) {
  store_.reset();
  store_ = std::move(s);
}

}  // namespace zel
