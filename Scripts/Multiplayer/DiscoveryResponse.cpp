/*
 * Encodes a host's answer and decodes it with checks on each value. The stream carries no field
 * labels, so Read must take the fields in the order Write puts them.
 */
#include "Scripts/Multiplayer/DiscoveryResponse.h"

#include "Scripts/Multiplayer/PeerText.h"

namespace Zelvarra {

void DiscoveryResponse::Write(zel::WireWriter& w) const {
  w.WriteString(playerName);
  w.WriteVarInt(mapIndex);
  w.WriteString(version);
}

zel::Result<DiscoveryResponse> DiscoveryResponse::Read(zel::WireReader& r) {
  DiscoveryResponse d;
  auto name = r.ReadString();
  const int64_t map = r.ReadVarInt();
  auto version = r.ReadString();
  // This one test covers the three reads above, before their values are used.
  if (!r.Finish()) return zel::Error{"resposta malformada: " + r.error()};
  // An absent text shows as an empty one; an older host may not fill the version.
  d.playerName = name.value_or("");
  d.version = version.value_or("");
  // Checked at 64 bits before narrowing; otherwise 4294967297 would turn into map 1.
  if (map < 0 || map > kMaxMapIndex) return zel::Error{"mapa " + std::to_string(map) + " fora de 0.." + std::to_string(kMaxMapIndex)};
  d.mapIndex = static_cast<int>(map);
  if (auto why = PeerText::Problem(d.playerName, kMaxNameBytes); !why.empty()) return zel::Error{"nome: " + why};
  if (auto why = PeerText::Problem(d.version, kMaxVersionBytes); !why.empty()) return zel::Error{"versão: " + why};
  return d;
}

}  // namespace Zelvarra
