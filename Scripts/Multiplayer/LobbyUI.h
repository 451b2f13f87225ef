#pragma once
// The lobby panel of the menu. Discovery asks it to redraw whenever its lists change; the room
// rows it draws from `clientlist` come with the lobby screen.
#include "platform/core/Behaviour.h"
#include "platform/core/Reflect.h"

namespace Zelvarra {

class ClientListen;

class LobbyUI : public zel::Behaviour {
 public:
  /// The browsing side whose server list the rows show.
  ClientListen* clientlist = nullptr;
  ZEL_FIELDS(clientlist)

  /// Redraws the rows from the server list.
  void UpdateUI();
  /// Redraws asked for since the lobby was made.
  int redraws = 0;
};

}  // namespace Zelvarra
