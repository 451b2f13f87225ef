/*
 * Turns the options record into JSON text and back. Reading is strict: the caller gets a record
 * with both options taken from the text, or nothing.
 */
#include "Scripts/SaveGame/Dados.h"

#include <climits>

#include <nlohmann/json.hpp>

namespace Zelvarra {

std::string Dados::ToJson() const {
  // The ordered type keeps the fields as inserted; the plain json type would sort them by name.
  nlohmann::ordered_json j;
  j["motoAtual"] = motoAtual;
  j["controleSelecionado"] = controleSelecionado;
  j["sombra"] = sombra;
  return j.dump();
}

std::optional<Dados> Dados::FromJson(const std::string& text) {
  // The last argument turns exceptions off: bad text gives a discarded value, tested below.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  auto whole = [&](const char* name, int& out) {
    auto it = j.find(name);
    // A number written as 1.0 counts as a float and is refused, as is a quoted "1".
    if (it == j.end() || !it->is_number_integer()) return false;
    const long long v = it->get<long long>();
    if (v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
  };
  Dados d;
  if (!whole("controleSelecionado", d.controleSelecionado) || !whole("sombra", d.sombra)) return std::nullopt;
  return d;
}

}  // namespace Zelvarra
