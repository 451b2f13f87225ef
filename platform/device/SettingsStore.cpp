/*
 * Holds settings in two maps: values_ answers the reads, and pending_ collects changes until Flush
 * hands them to the backend's Persist. Set and DeleteKey update both, keeping one entry per key,
 * so a flush carries the final state and not the steps to it.
 */
#include "platform/device/SettingsStore.h"

#include <cmath>

#include "platform/core/Log.h"

namespace zel {

const char* SettingTypeName(SettingType t) {
  switch (t) {
    case SettingType::Int: return "int";
    case SettingType::Float: return "float";
    case SettingType::String: return "string";
  }
  return "?";
}

// Does no conversion: an int 3 read as float gives null, hence the default. The pointer leads into
// values_, so callers copy the value at once.
template <class T>
const T* SettingsStore::Typed(std::string_view key, SettingType wanted) {
  auto it = values_.find(key);
  if (it == values_.end()) return nullptr;
  if (const T* v = std::get_if<T>(&it->second)) return v;
  // emplace reports true only for a new key and type pair, so repeated reads do not flood the log.
  if (warned_.emplace(std::string(key), static_cast<int>(wanted)).second)
    Log::Warning("Configuração \"" + std::string(key) + "\" é " + SettingTypeName(TypeOf(it->second)) + ", lida como " +
                 SettingTypeName(wanted) + ": usando o padrão");
  return nullptr;
}

int SettingsStore::GetInt(std::string_view key, int def) {
  const int* v = Typed<int>(key, SettingType::Int);
  return v ? *v : def;
}

float SettingsStore::GetFloat(std::string_view key, float def) {
  const float* v = Typed<float>(key, SettingType::Float);
  return v ? *v : def;
}

std::string SettingsStore::GetString(std::string_view key, std::string def) {
  const std::string* v = Typed<std::string>(key, SettingType::String);
  return v ? *v : def;
}

void SettingsStore::Set(std::string_view key, SettingValue value) {
  // The file has no room for NaN (SQLite keeps it as NULL), and no setting means infinity.
  if (const float* f = std::get_if<float>(&value); f && !std::isfinite(*f)) {
    Log::Error("Configuração \"" + std::string(key) + "\" recusada: número inválido");
    return;
  }
  auto it = values_.find(key);
  // Equality includes the type: replacing int 1 with float 1.0 is a change, while setting the same
  // value again leaves nothing to flush.
  if (it != values_.end() && it->second == value) return;
  values_.insert_or_assign(std::string(key), value);
  pending_.insert_or_assign(std::string(key), std::move(value));
}

bool SettingsStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::optional<SettingValue> SettingsStore::Get(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void SettingsStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  // The empty optional tells Persist to delete the key, and replaces any unflushed value for it.
  pending_.insert_or_assign(std::string(key), std::nullopt);
}

Result<void> SettingsStore::Flush() {
  if (pending_.empty()) return {};
  if (auto r = Persist(pending_); !r) {
    Log::Error("Falha ao gravar as configurações: " + r.error());
    return r;
  }
  pending_.clear();
  ++flushes_;
  return {};
}

// Belongs in the backend's destructor because Persist is virtual: once the base destructor runs,
// the backend's part is gone. Flush has already logged any failure.
void SettingsStore::FlushOnClose() { Flush(); }

}  // namespace zel
