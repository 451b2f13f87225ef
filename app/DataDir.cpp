/*
 * Carries the saved-data folder from the command line to the engine: the option fills a string,
 * and while that string is empty the device's path is left untouched.
 */
#include "app/DataDir.h"

#include <CLI/CLI.hpp>

#include <filesystem>

#include "platform/core/Engine.h"
#include "platform/device/Device.h"

namespace zelapp {

void AddDataDirOption(CLI::App& cli, std::string& dir) {
  cli.add_option("--data-dir", dir, "Folder for saved data (default $XDG_DATA_HOME/zelvarra)")
      ->check([](const std::string& s) { return s.empty() ? std::string("must not be empty") : std::string(); });
}

std::string DataDirFromOption(const std::string& dir) {
  if (dir.empty()) return "";
  std::error_code ec;
  auto abs = std::filesystem::absolute(dir, ec);
  // From /a/b, "../x" becomes /a/x; whether the folder exists is not asked.
  return ec ? dir : abs.lexically_normal().string();
}

void ApplyDataDir(zel::Engine& engine, const std::string& dir) {
  if (!dir.empty()) engine.GetSystem<zel::Device>().overrideDataPath = DataDirFromOption(dir);
}

}  // namespace zelapp
