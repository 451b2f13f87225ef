#pragma once
// One row of the lobby: a host found on the network, its player's name and its map.
#include <string>

#include "platform/core/Reflect.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiText.h"

namespace Zelvarra {

struct RoomUI {
  /// A label for whoever edits the scene; not read.
  std::string name;
  /// The row's control, shown while the row holds a host.
  zel::UiButton* btnRoom = nullptr;
  /// The host player's name.
  zel::UiText* hostname = nullptr;
  /// The host's map.
  zel::UiText* mapname = nullptr;
  /// The host's map number.
  int mapindex = 0;
  /// The host's version when it is not ours, empty otherwise (may be absent).
  zel::UiText* hostversion = nullptr;
  ZEL_FIELDS(name, btnRoom, hostname, mapname, mapindex, hostversion)
};

}  // namespace Zelvarra
