/*
 * Names a folder after the process id and the running test, empties it before the test and deletes
 * it afterwards, so test processes running side by side keep their files apart.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with the fixture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace zeltest {

class TempFolderTest : public ::testing::Test {
 public:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("zel_store_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A killed run never reaches TearDown and process ids come round again, so leftovers are
    // cleared first.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string File(const std::string& name) const { return (dir / name).string(); }
  static void WriteBytes(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes can be read back on
    // return.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  /// Files in the folder whose names contain `part`.
  int CountFiles(const std::string& part) const {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().filename().string().find(part) != std::string::npos) ++n;
    return n;
  }
  std::filesystem::path dir;
};

}  // namespace zeltest
