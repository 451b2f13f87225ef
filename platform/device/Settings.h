#pragma once
/// The engine's settings store (engine.GetSystem<Settings>().store()). Opened on first use as
/// "settings.db" in the device's saved-data folder. A headless engine without a data folder given
/// to it (Device::overrideDataPath, the --data-dir option) keeps its settings in memory, so tests
/// and tools never write into a real home folder. When no file can be opened the game runs on
/// with an in-memory store. Unflushed changes are written when the engine shuts down.
#include <memory>

#include "platform/core/EngineSystem.h"
#include "platform/device/SettingsStore.h"

namespace zel {

class Engine;

class Settings : public EngineSystem {
 public:
  /// The store's file name in the saved-data folder.
  static constexpr const char* kFileName = "settings.db";

  explicit Settings(Engine& engine) : engine_(engine) {}
  ~Settings() override;

  /// The store, opened on first use.
  SettingsStore& store();
  /// Replaces the store (tests); the old one is flushed and closed first.
  void Use(std::unique_ptr<SettingsStore> s);

 private:
  Engine& engine_;
  std::unique_ptr<SettingsStore> store_;
};

}  // namespace zel
