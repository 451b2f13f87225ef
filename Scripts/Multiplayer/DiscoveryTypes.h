#pragma once
// Registration of the LAN discovery behaviours and the lobby.
namespace Zelvarra {
void RegisterDiscoveryTypes();
}
