#pragma once
/// The key-value settings store: string keys holding an int, a float or a string. Reads and
/// writes go to a copy in memory; Flush() hands every change since the last flush to the backend
/// in one piece (one committed transaction on disk), so a crash leaves the values of the last
/// flush or of the one before, never a mix. Changes not flushed are written by the next flush,
/// or when the store is destroyed (a clean exit).
///
/// A value read under a type other than the one it was stored with yields the reader's default;
/// the first such read of a key and type logs a warning.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/Result.h"

namespace zel {

/// One stored value: int, float or string.
using SettingValue = std::variant<int, float, std::string>;

enum class SettingType { Int = 0, Float = 1, String = 2 };

/// "int", "float" or "string".
const char* SettingTypeName(SettingType t);
inline SettingType TypeOf(const SettingValue& v) { return static_cast<SettingType>(v.index()); }

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  /// The stored int, or `def` when the key is absent or holds another type.
  int GetInt(std::string_view key, int def = 0);
  /// The stored float, or `def` when the key is absent or holds another type.
  float GetFloat(std::string_view key, float def = 0.0f);
  /// The stored string, or `def` when the key is absent or holds another type.
  std::string GetString(std::string_view key, std::string def = "");
  void SetInt(std::string_view key, int value) { Set(key, value); }
  void SetFloat(std::string_view key, float value) { Set(key, value); }
  void SetString(std::string_view key, std::string value) { Set(key, std::move(value)); }
  void Set(std::string_view key, SettingValue value);
  /// The key holds a value of any type.
  bool HasKey(std::string_view key) const;
  /// The value of any type, or nothing.
  std::optional<SettingValue> Get(std::string_view key) const;
  void DeleteKey(std::string_view key);
  /// Every key with its value, in key order.
  const std::map<std::string, SettingValue, std::less<>>& Entries() const { return values_; }

  /// Writes the changes since the last flush. On failure they stay pending for the next flush.
  Result<void> Flush();
  /// Changes not yet flushed.
  bool HasPendingChanges() const { return !pending_.empty(); }
  /// Flushes that wrote something (tests check that writers flush).
  int FlushCount() const { return flushes_; }

 protected:
  /// key -> new value, or nothing for a deleted key.
  using Changes = std::map<std::string, std::optional<SettingValue>, std::less<>>;
  /// The backend's part of a flush: all of `changes` or none of them.
  virtual Result<void> Persist(const Changes& changes) = 0;
  /// Loads values without marking them as changes (a backend's start).
  void Load(std::map<std::string, SettingValue, std::less<>> values) { values_ = std::move(values); }
  /// To be called by a backend's destructor: the clean-exit write of unflushed changes.
  void FlushOnClose();

 private:
  template <class T>
  const T* Typed(std::string_view key, SettingType wanted);

  std::map<std::string, SettingValue, std::less<>> values_;
  Changes pending_;
  std::set<std::pair<std::string, int>> warned_;
  int flushes_ = 0;
};

}  // namespace zel
