#pragma once
// The options record stored under "dados": control scheme and shadow option, as compact JSON
// with its fields in this order ({"motoAtual":0,"controleSelecionado":1,"sombra":0}).
#include <optional>
#include <string>

namespace Zelvarra {

struct Dados {
  /// Always written 0; not read back.
  int motoAtual = 0;
  /// Control scheme (GameData::currentUIControl).
  int controleSelecionado = 0;
  /// Shadow option (GameData::useShadows).
  int sombra = 0;

  std::string ToJson() const;
  /// Nothing for text that is not a JSON object with the two int fields read back.
  static std::optional<Dados> FromJson(const std::string& text);
};

}  // namespace Zelvarra
