// The settings store on both backends: typed values, wrong-type reads, flushes reaching disk,
// and damaged files that must never keep the game from starting.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <random>

#include "platform/core/Log.h"
#include "platform/device/MemorySettingsStore.h"
#include "platform/device/SqliteSettingsStore.h"
#include "tests/platform/device/TempFolder.h"

namespace zeltest {
namespace {

using zel::SettingsStore;
using zel::SqliteSettingsStore;

class SettingsStoreTest : public TempFolderTest {
 public:
  std::string DbPath() const { return File("settings.db"); }
  std::unique_ptr<SqliteSettingsStore> OpenDb() { return SqliteSettingsStore::Open(DbPath()); }
  // Runs raw SQL on the file, as another program would.
  void RawSql(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
  }
};

// Both backends must behave the same way in everything but where the values end up.
TEST_F(SettingsStoreTest, TypedValuesHasKeyDeleteAndWrongTypeReadsOnBothBackends) {
  const std::vector<std::pair<const char*, std::function<std::unique_ptr<SettingsStore>()>>> backends = {
      {"memory", [] { return std::make_unique<zel::MemorySettingsStore>(); }},
      {"sqlite", [this] { return std::unique_ptr<SettingsStore>(OpenDb()); }}};
  for (auto& [name, make] : backends) {
    SCOPED_TRACE(name);
    std::filesystem::remove(DbPath());
    auto s = make();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->HasKey("vegetation"));
    EXPECT_EQ(s->GetInt("vegetation", 2), 2);
    s->SetInt("vegetation", -1);
    s->SetFloat("uiopacity", 0.55f);
    s->SetString("playername", "Zé d'Ávila");
    EXPECT_TRUE(s->HasKey("vegetation"));
    EXPECT_EQ(s->GetInt("vegetation", 2), -1);
    EXPECT_EQ(s->GetFloat("uiopacity", 0.3f), 0.55f);
    EXPECT_EQ(s->GetString("playername"), "Zé d'Ávila");

    zel::LogCapture log;
    // Stored under one type, read under another: the reader's default, one warning per key and type.
    EXPECT_EQ(s->GetInt("uiopacity", 7), 7);
    EXPECT_EQ(s->GetInt("uiopacity", 8), 8);
    EXPECT_EQ(s->GetString("vegetation", "x"), "x");
    EXPECT_EQ(s->GetFloat("playername", 1.5f), 1.5f);
    EXPECT_EQ(log.Count("\"uiopacity\""), 1);
    EXPECT_EQ(log.Count("\"vegetation\""), 1);
    EXPECT_EQ(log.Count("\"playername\""), 1);

    s->DeleteKey("vegetation");
    EXPECT_FALSE(s->HasKey("vegetation"));
    EXPECT_EQ(s->GetInt("vegetation", 2), 2);
    // A new type under the same key replaces the old value.
    s->SetString("uiopacity", "half");
    EXPECT_EQ(s->GetString("uiopacity"), "half");
    EXPECT_TRUE(s->Flush());
  }
}

TEST_F(SettingsStoreTest, FlushedValuesSurviveAReopenAndNonFiniteFloatsAreRefused) {
  {
    auto s = OpenDb();
    ASSERT_NE(s, nullptr);
    s->SetInt("bikeindex", 4);
    s->SetFloat("uiopacity", 0.1f);
    // A key and a value full of SQL: bound parameters store them as they are.
    s->SetString("x'); DROP TABLE settings; --", "'; DELETE FROM settings; --");
    s->SetString("empty", "");
    zel::LogCapture log;
    s->SetFloat("nan", std::nanf(""));
    s->SetFloat("inf", 1.0f / 0.0f);
    EXPECT_FALSE(s->HasKey("nan"));
    EXPECT_FALSE(s->HasKey("inf"));
    EXPECT_EQ(log.Count("recusada"), 2);
    ASSERT_TRUE(s->Flush());
  }
  auto s = OpenDb();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetInt("bikeindex"), 4);
  EXPECT_EQ(s->GetFloat("uiopacity"), 0.1f);
  EXPECT_EQ(s->GetString("x'); DROP TABLE settings; --"), "'; DELETE FROM settings; --");
  EXPECT_TRUE(s->HasKey("empty"));
  EXPECT_EQ(s->Entries().size(), 4u);
  // At rest the store is the one file.
  EXPECT_EQ(CountFiles(""), 1);
}

TEST_F(SettingsStoreTest, UnflushedWriteReachesDiskWithTheNextFlushOrAtACleanClose) {
  auto readByOther = [this](const char* key) {
    auto other = OpenDb();
    return other && other->HasKey(key);
  };
  auto s = OpenDb();
  ASSERT_NE(s, nullptr);
  s->SetInt("resetbike", 0);  // written without a flush
  EXPECT_TRUE(s->HasPendingChanges());
  EXPECT_FALSE(readByOther("resetbike"));
  s->SetInt("tutorial", 1);
  ASSERT_TRUE(s->Flush());
  EXPECT_TRUE(readByOther("resetbike"));
  EXPECT_TRUE(readByOther("tutorial"));

  s->SetInt("devdevice", 1);
  s->DeleteKey("tutorial");
  EXPECT_FALSE(readByOther("devdevice"));
  s.reset();  // a clean exit
  EXPECT_TRUE(readByOther("devdevice"));
  EXPECT_FALSE(readByOther("tutorial"));
}

TEST_F(SettingsStoreTest, TwoWritersOfOneFileKeepEachOthersKeys) {
  // The game and the settings command may both hold the file: a flush writes only its own changes.
  auto game = OpenDb();
  auto tool = OpenDb();
  ASSERT_TRUE(game && tool);
  game->SetInt("vegetation", 1);
  tool->SetString("serverip", "host");
  ASSERT_TRUE(game->Flush());
  ASSERT_TRUE(tool->Flush());
  auto later = OpenDb();
  EXPECT_EQ(later->GetInt("vegetation"), 1);
  EXPECT_EQ(later->GetString("serverip"), "host");
}

// What a damaged store can look like on disk, and whether the file must be moved aside.
struct Garbled {
  const char* what;
  std::function<void(SettingsStoreTest&)> make;
  bool movedAside;
};

TEST_F(SettingsStoreTest, GarbledStoreStartsWithDefaultsAndStaysUsable) {
  auto validDb = [](SettingsStoreTest& t) {
    auto s = t.OpenDb();
    for (int i = 0; i < 200; ++i) s->SetString("k" + std::to_string(i), std::string(300, 'a' + i % 26));
    s->Flush();
  };
  const std::vector<Garbled> cases = {
      {"random bytes",
       [](SettingsStoreTest& t) {
         std::mt19937 rng(7);
         std::string b(8192, '\0');
         for (char& c : b) c = static_cast<char>(rng());
         t.WriteBytes(t.DbPath(), b);
       },
       true},
      {"a text file", [](SettingsStoreTest& t) { t.WriteBytes(t.DbPath(), "playername=Ana\nvegetation=3\n"); }, true},
      {"a store cut short",
       [validDb](SettingsStoreTest& t) {
         validDb(t);
         std::filesystem::resize_file(t.DbPath(), std::filesystem::file_size(t.DbPath()) / 3);
       },
       true},
      {"a header only", [](SettingsStoreTest& t) { t.WriteBytes(t.DbPath(), std::string("SQLite format 3\0", 16)); }, true},
      {"a page header overwritten",
       [validDb](SettingsStoreTest& t) {
         validDb(t);
         std::fstream f(t.DbPath(), std::ios::in | std::ios::out | std::ios::binary);
         // The second page's b-tree header (the first page is the file header and schema).
         f.seekp(4096);
         const std::string junk(64, '\x5a');
         f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
       },
       true},
      {"another program's table",
       [](SettingsStoreTest& t) { t.RawSql("CREATE TABLE settings (name TEXT, data BLOB)"); }, true},
      {"an empty file", [](SettingsStoreTest& t) { t.WriteBytes(t.DbPath(), ""); }, false},
      {"rows of the wrong types",
       [](SettingsStoreTest& t) {
         t.OpenDb().reset();
         t.RawSql(
             "INSERT INTO settings VALUES ('vegetation', 0, 'lots'), ('uiopacity', 1, X'00ff'), "
             "('playername', 2, 12), ('bikeindex', 9, 3), ('offticket', 0, 99999999999), ('gloves', 'x', 1), "
             "('tutorial', 0, 1)");
       },
       false},
  };
  for (const Garbled& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    c.make(*this);
    zel::LogCapture log;
    auto s = OpenDb();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetInt("vegetation", 2), 2);
    EXPECT_EQ(s->GetFloat("uiopacity", 0.3f), 0.3f);
    EXPECT_EQ(s->GetString("playername", "none"), "none");
    EXPECT_EQ(s->GetInt("bikeindex", 0), 0);
    EXPECT_FALSE(s->HasKey("offticket"));
    int errors = 0;
    for (auto& [level, line] : log.lines) errors += level == zel::LogLevel::Error;
    if (c.movedAside) {
      EXPECT_FALSE(s->movedAside().empty());
      EXPECT_EQ(CountFiles("settings.db.corrupt-"), 1);
      EXPECT_EQ(errors, 1);
      EXPECT_TRUE(log.Contains(s->movedAside()));
    } else {
      EXPECT_TRUE(s->movedAside().empty());
      EXPECT_EQ(errors, 0);
    }
    // The good row beside the bad ones is kept.
    if (std::string(c.what) == "rows of the wrong types") EXPECT_EQ(s->GetInt("tutorial"), 1);
    // The fresh store takes writes and keeps them.
    s->SetInt("vegetation", 3);
    ASSERT_TRUE(s->Flush());
    s.reset();
    EXPECT_EQ(OpenDb()->GetInt("vegetation"), 3);
  }
}

TEST_F(SettingsStoreTest, StoreInAFolderThatCannotHoldItIsNullNotACrash) {
  // A folder where the file should be: nothing SQLite can open, nothing to move aside.
  std::filesystem::create_directories(DbPath());
  zel::LogCapture log;
  EXPECT_EQ(OpenDb(), nullptr);
  EXPECT_TRUE(log.Contains("usando os padrões"));
  EXPECT_TRUE(std::filesystem::is_directory(DbPath()));
}

}  // namespace
}  // namespace zeltest
