#pragma once
// Runs the zelvarra binary in a private home and data folder and keeps what it printed.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zeltest {

class BinaryRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    exe = std::string(ZEL_BINARY_DIR) + "/app/zelvarra";
    ASSERT_TRUE(std::filesystem::exists(exe)) << "build the zelvarra target first: " << exe;
    dir = std::filesystem::temp_directory_path() /
          ("zel_run_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  /// Exit status of `zelvarra args` with extra environment `env` (and `input` on stdin); stdout
  /// in `out`, stderr in `err`.
  int RunBinary(const std::string& env, const std::string& args, const std::string& input = "") {
    const std::string o = (dir / "out.txt").string(), e = (dir / "err.txt").string();
    const std::string i = Write("stdin.txt", input);
    const std::string cmd = "env HOME=" + dir.string() + " XDG_DATA_HOME=" + dir.string() +
                            " MESA_SHADER_CACHE_DISABLE=true " + env + " " + exe + " " + args + " <" + i + " >" + o +
                            " 2>" + e;
    const int rc = std::system(cmd.c_str());
    out = Slurp(o);
    err = Slurp(e);
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  /// Writes `text` to a file of the test's folder; its path.
  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
  static std::string Slurp(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  /// Lines of stdout that contain `text`.
  std::vector<std::string> LinesWith(const std::string& text) const {
    std::vector<std::string> v;
    std::stringstream ss(out);
    for (std::string l; std::getline(ss, l);)
      if (l.find(text) != std::string::npos) v.push_back(l);
    return v;
  }
  std::string exe, out, err;
  std::filesystem::path dir;
};

}  // namespace zeltest
