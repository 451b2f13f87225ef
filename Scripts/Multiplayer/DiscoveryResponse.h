#pragma once
// A host's answer to a discovery request, in wire order: its player's name, its map and its
// version. Read from the wire only when the whole body is well formed and every text is fit to
// show.
#include <string>

#include "platform/core/Reflect.h"
#include "platform/core/Result.h"
#include "platform/net/WireReader.h"
#include "platform/net/WireWriter.h"

namespace Zelvarra {

struct DiscoveryResponse {
  /// The host player's name (stored "playername"; empty when none is stored).
  std::string playerName;
  /// The host's map (GameData::currentMap).
  int mapIndex = 0;
  /// The host application's version text.
  std::string version;
  ZEL_FIELDS(playerName, mapIndex, version)

  /// Longest name sent and accepted, bytes of UTF-8.
  static constexpr size_t kMaxNameBytes = 64;
  /// Longest version text accepted, bytes.
  static constexpr size_t kMaxVersionBytes = 32;
  /// Highest map index accepted (scenes are "MAP" and up to three digits).
  static constexpr int kMaxMapIndex = 999;

  /// The three fields; an empty name goes as an empty string, never as absent.
  void Write(zel::WireWriter& w) const;
  /// The three fields and nothing after them; an error names what was wrong.
  static zel::Result<DiscoveryResponse> Read(zel::WireReader& r);

  bool operator==(const DiscoveryResponse&) const = default;
};

}  // namespace Zelvarra
