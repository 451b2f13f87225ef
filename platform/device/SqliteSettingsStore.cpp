/*
 * Keeps settings as rows of one SQLite table. Open drives the start: TryOpen checks the file,
 * MoveAside renames a damaged one so that a second try can begin afresh, and ReadAll loads the
 * rows into the base class's map. From then on reads are answered from memory, and the database is
 * used again when a flush reaches Persist, which writes the changes in one transaction. The
 * destructor flushes while the handle is still open. A null result from Open means that no usable
 * store could be had, and the caller must supply another.
 */
#include "platform/device/SqliteSettingsStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/core/Log.h"

namespace zel {

namespace {

// What went wrong at open: damaged means the file itself is bad and may be moved aside; any
// other failure (locked, no permission, disk error) leaves the file where it is.
struct OpenFailure {
  std::string message;
  bool damaged = false;
};

// Extended result codes carry the primary code in their low byte: SQLITE_CORRUPT_INDEX is 779, and
// 779 & 0xff is 11, SQLITE_CORRUPT.
bool IsDamage(int rc) {
  rc &= 0xff;
  return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_FORMAT;
}

// Must run before `db` is closed, since sqlite3_errmsg reads from the connection. Without a handle
// the text comes from the code alone.
OpenFailure Fail(sqlite3* db, int rc, const std::string& what) {
  return {what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)), IsDamage(rc)};
}

// Runs a statement that takes no parameters and returns at most one text column, which lands in `out`.
int Exec(sqlite3* db, const char* sql, std::string* out = nullptr) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (rc != SQLITE_OK) return rc;
  // Steps through to the end but keeps just the first non-empty text, so a long integrity report
  // is cut to its first row.
  while ((rc = sqlite3_step(st)) == SQLITE_ROW)
    if (out && out->empty() && sqlite3_column_type(st, 0) == SQLITE_TEXT)
      *out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  // The normal end of stepping, SQLITE_DONE, becomes SQLITE_OK, so callers have a single success
  // value to test.
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Holds either an open handle or a failure; Open relies on `failure` being set whenever `db` is
// null.
struct Opened {
  sqlite3* db = nullptr;
  std::optional<OpenFailure> failure;
};

Opened TryOpen(const std::string& path) {
  sqlite3* db = nullptr;
  // NOFOLLOW refuses a path that is a symbolic link. SQLite reads the content lazily, so a file
  // that is no database may pass here and fail at a later statement.
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
  // Copies the message first, then closes: SQLite usually returns a handle even when opening
  // fails, and it has to be released.
  auto fail = [&](int code, const std::string& what) {
    Opened o{nullptr, Fail(db, code, what)};
    sqlite3_close(db);
    return o;
  };
  if (rc != SQLITE_OK) return fail(rc, "abrir");
  sqlite3_extended_result_codes(db, 1);
  // Another process (the settings command) may hold the lock for a moment.
  sqlite3_busy_timeout(db, 2000);
  // Rollback journal: between flushes the store is the one file. FULL: a flush that returned is
  // on disk, also after a power cut, not only after a crash of the game.
  if ((rc = Exec(db, "PRAGMA journal_mode=DELETE")) != SQLITE_OK) return fail(rc, "journal_mode");
  if ((rc = Exec(db, "PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc, "synchronous");
  std::string check;
  if ((rc = Exec(db, "PRAGMA integrity_check", &check)) != SQLITE_OK) return fail(rc, "integrity_check");
  // Problems arrive as result rows while the statement itself succeeds, so the text has to be
  // compared as well. The damaged flag is set by hand because there is no error code to derive it
  // from.
  if (check != "ok") {
    sqlite3_close(db);
    return {nullptr, OpenFailure{"integrity_check: " + check, true}};
  }
  rc = Exec(db,
            "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
            "WITHOUT ROWID");
  if (rc != SQLITE_OK) return fail(rc, "criar tabela");
  // A table of that name from elsewhere, with other columns, is not ours.
  sqlite3_stmt* st = nullptr;
  // Preparing is enough to resolve the column names; the statement is never stepped. The CREATE
  // above succeeds over an existing table whatever its columns.
  rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM settings LIMIT 0", -1, &st, nullptr);
  sqlite3_finalize(st);
  if (rc != SQLITE_OK) {
    // A missing column is a plain SQL error that IsDamage would not recognise, so the flag is set
    // here to have the file moved aside.
    Opened o{nullptr, OpenFailure{std::string("tabela estranha: ") + sqlite3_errmsg(db), true}};
    sqlite3_close(db);
    return o;
  }
  return {db, std::nullopt};
}

// UTC, to the second. The result has 15 characters for a four-digit year, well within the buffer.
std::string Timestamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Moves the file (and its journal, which belongs to it) to "<name>.corrupt-<timestamp>".
std::string MoveAside(const std::string& path) {
  std::string target = path + ".corrupt-" + Timestamp();
  std::error_code ec;
  // Two moves within one second would share a name, so the later one gets "-2", then "-3". The
  // journal's name must be free too, as it is derived from the same target.
  for (int n = 2; std::filesystem::exists(target, ec) || std::filesystem::exists(target + "-journal", ec); ++n)
    target = path + ".corrupt-" + Timestamp() + "-" + std::to_string(n);
  if (std::rename(path.c_str(), target.c_str()) != 0) return "";
  const std::string journal = path + "-journal";
  // A journal left behind would sit beside the new database of the same name, and SQLite could try
  // to roll its old pages into it.
  if (std::filesystem::exists(journal, ec)) std::rename(journal.c_str(), (target + "-journal").c_str());
  return target;
}

}  // namespace

std::unique_ptr<SqliteSettingsStore> SqliteSettingsStore::Open(const std::string& path) {
  Opened o = TryOpen(path);
  std::string moved;
  // Only damage leads to a move; a locked or forbidden file stays in place and falls through to
  // the error below.
  if (!o.db && o.failure->damaged) {
    moved = MoveAside(path);
    if (moved.empty()) {
      Log::Error("Configurações ilegíveis em " + path + " (" + o.failure->message +
                 ") e impossíveis de mover: usando os padrões sem salvar");
      return nullptr;
    }
    Log::Error("Configurações ilegíveis (" + o.failure->message + "): movidas para " + moved +
               "; começando com os padrões");
    // One retry only: if this fails as well, whatever the cause, the check below gives up.
    o = TryOpen(path);
  }
  if (!o.db) {
    Log::Error("Configurações indisponíveis em " + path + " (" + o.failure->message + "): usando os padrões sem salvar");
    return nullptr;
  }
  // From here the store owns the handle, so returning null after a failed ReadAll also closes the
  // database. Nothing is pending at that point, so the destructor writes nothing.
  std::unique_ptr<SqliteSettingsStore> store(new SqliteSettingsStore(o.db, path));
  store->movedAside_ = moved;
  if (auto r = store->ReadAll(); !r) {
    Log::Error("Falha ao ler as configurações: " + r.error());
    return nullptr;
  }
  return store;
}

SqliteSettingsStore::SqliteSettingsStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

SqliteSettingsStore::~SqliteSettingsStore() {
  // Has to come before the close, because Persist writes through db_.
  FlushOnClose();
  sqlite3_close(db_);
}

Result<void> SqliteSettingsStore::ReadAll() {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, type, value FROM settings", -1, &st, nullptr) != SQLITE_OK)
    return Error{sqlite3_errmsg(db_)};
  std::map<std::string, SettingValue, std::less<>> values;
  int skipped = 0, rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    if (sqlite3_column_type(st, 0) != SQLITE_TEXT) {
      ++skipped;
      continue;
    }
    // Built from pointer and length, so a key with an embedded zero byte survives.
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                    static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    const int vt = sqlite3_column_type(st, 2);
    // A type that is not an integer becomes -1, which matches no SettingType, so the row ends up
    // skipped.
    const sqlite3_int64 type = sqlite3_column_type(st, 1) == SQLITE_INTEGER ? sqlite3_column_int64(st, 1) : -1;
    if (type == static_cast<int>(SettingType::Int) && vt == SQLITE_INTEGER) {
      sqlite3_int64 v = sqlite3_column_int64(st, 2);
      // SQLite integers have 64 bits: 2147483648 does not fit an int and drops through to the
      // skipped count instead of being truncated.
      if (v >= INT_MIN && v <= INT_MAX) {
        values.emplace(std::move(key), static_cast<int>(v));
        continue;
      }
    } else if (type == static_cast<int>(SettingType::Float) && (vt == SQLITE_FLOAT || vt == SQLITE_INTEGER)) {
      // A whole number stored under the float type is accepted as well, so an integer 3 reads as
      // 3.0f.
      values.emplace(std::move(key), static_cast<float>(sqlite3_column_double(st, 2)));
      continue;
    } else if (type == static_cast<int>(SettingType::String) && vt == SQLITE_TEXT) {
      values.emplace(std::move(key), std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                                                 static_cast<size_t>(sqlite3_column_bytes(st, 2))));
      continue;
    }
    // Reached by rows that no branch accepted. They stay in the table but not in memory, so their
    // keys read as absent until a new value replaces them.
    ++skipped;
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return Error{sqlite3_errmsg(db_)};
  if (skipped > 0) Log::Warning("Configurações: " + std::to_string(skipped) + " valor(es) inválido(s) ignorado(s)");
  // Comes last, so a read that breaks off halfway never leaves a partial set of values.
  Load(std::move(values));
  return {};
}

Result<void> SqliteSettingsStore::Persist(const Changes& changes) {
  auto err = [this](const char* what) { return Error{std::string(what) + ": " + sqlite3_errmsg(db_)}; };
  // IMMEDIATE takes the write lock at once, so a conflict with another process shows up here,
  // after the busy timeout, before any row has changed.
  if (Exec(db_, "BEGIN IMMEDIATE") != SQLITE_OK) return err("BEGIN");
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* del = nullptr;
  Result<void> result;
  if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO settings (key, type, value) VALUES (?1, ?2, ?3)", -1, &put,
                         nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, "DELETE FROM settings WHERE key = ?1", -1, &del, nullptr) != SQLITE_OK)
    result = err("preparar");
  // Stops at the first failure, because `result` is part of the condition; the rollback below then
  // undoes the rows already written.
  for (auto it = changes.begin(); result && it != changes.end(); ++it) {
    const auto& [key, value] = *it;
    sqlite3_stmt* st = value ? put : del;
    // A statement that has been stepped must be reset before it accepts new bindings; clearing
    // them keeps values of the previous key from lingering.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (value) {
      // The enum's number goes into the file, so renumbering SettingType would make existing rows
      // unreadable or misread.
      sqlite3_bind_int(st, 2, static_cast<int>(TypeOf(*value)));
      // Widening a float to double is exact, so ReadAll's cast back yields the same float.
      if (const int* i = std::get_if<int>(&*value)) sqlite3_bind_int(st, 3, *i);
      else if (const float* f = std::get_if<float>(&*value)) sqlite3_bind_double(st, 3, static_cast<double>(*f));
      else {
        const std::string& s = std::get<std::string>(*value);
        sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      }
    }
    if (sqlite3_step(st) != SQLITE_DONE) result = err("gravar");
  }
  // Both are finalized before the transaction ends, so neither is still active at COMMIT. A
  // statement that was never prepared is null, which sqlite3_finalize accepts.
  sqlite3_finalize(put);
  sqlite3_finalize(del);
  if (result && Exec(db_, "COMMIT") != SQLITE_OK) result = err("COMMIT");
  // Also covers a failed COMMIT, which can leave the transaction open and make the next flush fail
  // at BEGIN. `result` already holds the original message.
  if (!result) Exec(db_, "ROLLBACK");
  return result;
}

}  // namespace zel
