#pragma once
/// The settings store on disk: one SQLite file, one row per key with its type. A flush is one
/// committed transaction in rollback-journal mode with synchronous=FULL, so a kill or a power cut
/// at any moment leaves the last committed values (a hot journal is rolled back on the next
/// open), and between flushes the folder holds the one file only.
///
/// Open() never fails the game: a file SQLite cannot read, or one that fails its integrity check
/// or holds a foreign table, is moved aside as "<name>.corrupt-<timestamp>" with one error line,
/// and a fresh file starts with no keys. Rows whose value does not match their type are skipped.
#include <memory>
#include <string>

#include "platform/device/SettingsStore.h"

struct sqlite3;

namespace zel {

class SqliteSettingsStore : public SettingsStore {
 public:
  /// Opens or creates the store at `path`; null only when no file can be made there at all.
  static std::unique_ptr<SqliteSettingsStore> Open(const std::string& path);
  ~SqliteSettingsStore() override;
  SqliteSettingsStore(const SqliteSettingsStore&) = delete;
  SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

  const std::string& path() const { return path_; }
  /// Where a damaged file was moved at open ("" when none was).
  const std::string& movedAside() const { return movedAside_; }

 protected:
  Result<void> Persist(const Changes& changes) override;

 private:
  SqliteSettingsStore(sqlite3* db, std::string path);
  Result<void> ReadAll();

  sqlite3* db_ = nullptr;
  std::string path_;
  std::string movedAside_;
};

}  // namespace zel
