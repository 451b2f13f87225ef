// Test entry point: quiet log (tests capture what they check), a data folder of the run's own,
// then every test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace {

std::filesystem::path g_throwawayHome;
pid_t g_owner = 0;  // a forked child that exits must not take the folder with it

// ctest's presets give every run a home of its own. A test binary started by hand would write
// into the account's real data folder (saves, settings, skins): it gets a throwaway one instead,
// which the processes it starts inherit.
// The account's home from /etc/passwd (not getpwuid: its name-service modules, loaded on the call,
// upset the leak checker's thread tracer at exit).
std::string AccountHome() {
  std::ifstream passwd("/etc/passwd");
  std::string line;
  while (std::getline(passwd, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string part; std::getline(ss, part, ':');) f.push_back(part);
    if (f.size() >= 6 && f[2] == std::to_string(getuid())) return f[5];
  }
  return {};
}

void KeepOffTheRealHome() {
  const char* home = std::getenv("HOME");
  const std::string account = AccountHome();
  const bool real = !home || !*home || (!account.empty() && std::filesystem::path(home) == account);
  if (!real) return;
  std::string tmpl = (std::filesystem::temp_directory_path() / "zelvarra-test-home-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return;
  g_throwawayHome = tmpl;
  g_owner = getpid();
  setenv("HOME", tmpl.c_str(), 1);
  setenv("XDG_DATA_HOME", (g_throwawayHome / "data").c_str(), 1);
  std::atexit([] {
    if (getpid() != g_owner) return;
    std::error_code ec;
    std::filesystem::remove_all(g_throwawayHome, ec);
  });
}

}  // namespace

int main(int argc, char** argv) {
  KeepOffTheRealHome();
  ::testing::InitGoogleTest(&argc, argv);
  zel::Log::SetConsoleLevel(zel::LogLevel::Error);
  return RUN_ALL_TESTS();
}
