// The saved-data folder: where it is, that it is made on first use, and whole-file writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/device/DataFolder.h"
#include "tests/platform/device/TempFolder.h"

namespace zeltest {
namespace {

// Sets or clears an environment variable for the scope.
class EnvVar {
 public:
  // Copies the old value, because the pointer from getenv may no longer hold it once the variable
  // is changed. A null `value` clears the variable.
  EnvVar(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  // Puts back what was there before. `had_` keeps a variable that was set to an empty string apart
  // from one that was not set at all.
  ~EnvVar() {
    if (had_) ::setenv(name_, old_.c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Kept as a pointer, not a copy, so the name must outlive the object; string literals do.
  const char* name_;
  bool had_ = false;
  std::string old_;
};

class DataFolderTest : public TempFolderTest {};

// The option is used as given, while a folder from the environment gets the program's own
// subfolder: XDG_DATA_HOME of d/xdg gives d/xdg/zelvarra/. A relative XDG_DATA_HOME counts as not
// set, so the choice falls to HOME. The result ends in a slash, so file names can be appended
// directly.
TEST_F(DataFolderTest, FolderComesFromTheOptionThenXdgThenHomeAndIsMade) {
  const std::string d = dir.string();
  struct Case {
    const char* what;
    const char* xdg;
    const char* home;
    std::string override;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"the option wins", (d + "/xdg").c_str(), (d + "/home").c_str(), d + "/opt/nested/", d + "/opt/nested/"},
      {"XDG_DATA_HOME", nullptr, nullptr, "", d + "/xdg/zelvarra/"},
      {"HOME without XDG", nullptr, nullptr, "", d + "/home/.local/share/zelvarra/"},
      {"a relative XDG_DATA_HOME is ignored", "relative/x", nullptr, "", d + "/home/.local/share/zelvarra/"},
  };
  const std::string xdg = d + "/xdg", home = d + "/home";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case is recognised by its text, so renaming it in the table also means changing it here.
    const bool useXdg = std::string(c.what) == "XDG_DATA_HOME";
    EnvVar x("XDG_DATA_HOME", useXdg ? xdg.c_str() : c.xdg);
    EnvVar h("HOME", home.c_str());
    const std::string got = zel::ResolveDataFolder(c.override);
    EXPECT_EQ(got, c.expected);
    // Nothing in the test makes these folders, so the call itself must have created the whole
    // chain, parents included.
    EXPECT_TRUE(std::filesystem::is_directory(got));
  }
}

TEST_F(DataFolderTest, NoFolderWhenAFileIsInTheWayOrNothingIsKnown) {
  WriteBytes(File("file"), "x");
  zel::LogCapture log;
  // A plain file stands where a parent folder is needed, so the folder cannot be made. The empty
  // string is how failure is reported.
  EXPECT_EQ(zel::ResolveDataFolder(File("file") + "/sub"), "");
  EnvVar x("XDG_DATA_HOME", nullptr);
  EnvVar h("HOME", nullptr);
  EXPECT_EQ(zel::ResolveDataFolder(), "");
  // One message for each of the two failed calls, which is why the capture starts before the
  // first.
  EXPECT_EQ(log.Count("Pasta de dados indisponível"), 2);
}

TEST_F(DataFolderTest, WholeFileWriteReplacesAndFailsCleanly) {
  const std::string p = File("customSkin");
  ASSERT_TRUE(zel::WriteFileAtomic(p, "old"));
  // The length is given because a bare literal would end at the zero byte: 3 + 1 + 5 = 9 bytes,
  // not 3. This shows that contents are handled as bytes, not as C strings.
  ASSERT_TRUE(zel::WriteFileAtomic(p, std::string("new\0bytes", 9)));
  EXPECT_EQ(zel::ReadWholeFile(p).value(), std::string("new\0bytes", 9));
  // Empty contents are a valid write, and reading them back is a success with an empty string, not
  // an error.
  EXPECT_TRUE(zel::WriteFileAtomic(p, ""));
  EXPECT_EQ(zel::ReadWholeFile(p).value(), "");
  // Into a missing folder: an error, and no temporary file left anywhere.
  EXPECT_FALSE(zel::WriteFileAtomic(File("missing/x.bin"), "data"));
  // Over a folder: the rename fails, the folder stays, the temporary file goes.
  std::filesystem::create_directories(File("Shirts"));
  EXPECT_FALSE(zel::WriteFileAtomic(File("Shirts"), "data"));
  EXPECT_TRUE(std::filesystem::is_directory(File("Shirts")));
  EXPECT_EQ(CountFiles(".tmp-"), 0);
}

TEST_F(DataFolderTest, WholeFileWriteLeavesALiveWritersTemporaryFileAndOtherFilesAlone) {
  const std::string p = File("customSkin");
  // Carries this process's own id, so its owner is still running and the clean-up done by a write
  // must spare it.
  const std::string live = p + ".tmp-" + std::to_string(::getpid()) + "-1";
  // Near misses for that clean-up: a temporary file of another target, one whose process id is not
  // a number, and one with nothing after the dash. None may be taken for a leftover of customSkin.
  const std::string others[] = {File("settings.db.tmp-999999999-1"), File("customSkin.tmp-x-1"), File("customSkin.tmp-")};
  WriteBytes(live, "half");
  for (const std::string& o : others) WriteBytes(o, "other");
  ASSERT_TRUE(zel::WriteFileAtomic(p, "new"));
  EXPECT_TRUE(std::filesystem::exists(live)) << "a writer still running keeps its file";
  for (const std::string& o : others) EXPECT_TRUE(std::filesystem::exists(o)) << o;
}

TEST_F(DataFolderTest, ReadWholeFileRefusesMissingAndOversizedFiles) {
  EXPECT_FALSE(zel::ReadWholeFile(File("none")));
  WriteBytes(File("big"), std::string(2000, 'x'));
  // The limit is inclusive: a file of 2000 bytes is refused at 1999 and read whole at 2000.
  EXPECT_FALSE(zel::ReadWholeFile(File("big"), 1999));
  EXPECT_EQ(zel::ReadWholeFile(File("big"), 2000).value().size(), 2000u);
}

}  // namespace
}  // namespace zeltest
