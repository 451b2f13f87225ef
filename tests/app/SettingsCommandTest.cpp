// `zelvarra settings ...` on a private data folder, and the game's --data-dir.
#include <gtest/gtest.h>

#include "tests/app/BinaryRun.h"

namespace zeltest {
namespace {

class SettingsCommandTest : public BinaryRunTest {
 protected:
  int Settings(const std::string& args) { return RunBinary("", "settings " + args + " --data-dir " + Data()); }
  std::string Data() const { return (dir / "data").string(); }
};

TEST_F(SettingsCommandTest, SetGetListAndUnsetKeepEachKeysType) {
  ASSERT_EQ(Settings("list"), 0) << err;
  EXPECT_EQ(out, "");
  struct Step {
    const char* args;
    int rc;
    const char* printed;
  };
  const std::vector<Step> steps = {
      {"set vegetation 3", 0, ""},
      {"get vegetation", 0, "3\n"},
      {"set uiopacity 0.45", 0, ""},
      {"get uiopacity", 0, "0.45\n"},
      {"set playername 123", 0, ""},  // the game reads a name: stored as a string
      {"set bikeindex 1.5", 2, ""},   // the game reads an int: refused, nothing stored
      {"set uiopacity nan", 2, ""},
      {"set uiopacity 1e99", 2, ""},
      {"set vegetation ' 2'", 2, ""},
      {"set mykey 7", 0, ""},  // a key the game does not know: the value's own type
      {"set note 'a b'", 0, ""},
      {"set mykey --type string x", 0, ""},
      {"get missing", 1, ""},
      {"unset missing", 0, ""},
      {"unset note", 0, ""},
      {"set \"x'); DROP TABLE settings; --\" v", 0, ""},
      {"list", 0, "mykey=x\nplayername=123\nuiopacity=0.45\nvegetation=3\nx'); DROP TABLE settings; --=v\n"},
      {"bogus", 109, ""},
      {"get", 106, ""},
      {"set vegetation 1 --type long", 105, ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.args);
    const int rc = Settings(s.args);
    EXPECT_EQ(rc != 0, s.rc != 0) << err;
    if (s.rc <= 2) EXPECT_EQ(rc, s.rc) << err;
    if (s.rc == 0) EXPECT_EQ(out, s.printed);
    if (s.rc == 2) EXPECT_NE(err.find("nothing stored"), std::string::npos) << err;
  }
}

TEST_F(SettingsCommandTest, GameStoresItsNameInTheDataFolderItIsGiven) {
  ASSERT_EQ(RunBinary("", "--headless --duration 0.5 --map 1 --data-dir " + Data()), 0) << err;
  ASSERT_EQ(Settings("get playername"), 0) << err;
  EXPECT_EQ(out.rfind("player_", 0), 0u) << out;
  // The same name on the next start.
  const std::string name = out;
  ASSERT_EQ(RunBinary("", "--headless --duration 0.5 --map 1 --data-dir " + Data()), 0) << err;
  ASSERT_EQ(Settings("get playername"), 0);
  EXPECT_EQ(out, name);
  // The default folder was never touched.
  EXPECT_FALSE(std::filesystem::exists(dir / "zelvarra"));
}

TEST_F(SettingsCommandTest, DamagedStoreIsMovedAsideAndTheCommandStillWorks) {
  std::filesystem::create_directories(Data());
  std::ofstream(Data() + "/settings.db") << "garbage that is no database";
  ASSERT_EQ(Settings("list"), 0) << err;
  EXPECT_NE(err.find("settings.db.corrupt-"), std::string::npos) << err;
  ASSERT_EQ(Settings("set vegetation 1"), 0) << err;
  ASSERT_EQ(Settings("get vegetation"), 0);
  EXPECT_EQ(out, "1\n");
}

}  // namespace
}  // namespace zeltest
