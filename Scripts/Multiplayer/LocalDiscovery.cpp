/*
 * Listens for room announcements on a UDP port and keeps two tables with the same keys: when each
 * room was last heard, and the fields it first sent. StartClient opens the socket, joins the group
 * and starts a polling routine; each pass reads at most one datagram, drops at most one stale room
 * and asks the lobby to redraw. `listening` guards both ends, so a repeated start or stop does
 * nothing.
 */
#include "Scripts/Multiplayer/LocalDiscovery.h"

#include "Scripts/Multiplayer/LobbyUI.h"
#include "Scripts/Multiplayer/PeerText.h"
#include "Scripts/SaveGame/SettingKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"

namespace Zelvarra {

void LocalDiscovery::StartClient() {
  // Network access is the device's own answer until the advert service, which keeps the same
  // flag from its reachability probe, is part of the menu.
  if (listening || !engine().GetSystem<zel::Device>().InternetReachable()) return;
  zel::Log::Info("Iniciando cliente");
  rooms.clear();
  roomsData.clear();
  // The range is checked before the cast, which would otherwise wrap: 70426 would quietly open
  // port 4890.
  if (PORT < 0 || PORT > 65535 || !client.Open(static_cast<uint16_t>(PORT), true, false)) {
    zel::Log::Error("Descoberta local: não foi possível abrir a porta " + std::to_string(PORT));
    return;
  }
  if (!multicastAddress.empty() && !client.JoinMulticast(multicastAddress)) {
    zel::Log::Error("Descoberta local: não foi possível entrar no grupo " + multicastAddress);
    // `listening` is still false here, so StopClient would not close the socket; closing it now
    // lets a later StartClient try afresh.
    client.Close();
    return;
  }
  // Set before the routine starts, since its loop runs only while this is true.
  listening = true;
  routine_ = StartRoutine(SearchingServers());
}

void LocalDiscovery::StopClient() {
  if (!listening) return;
  zel::Log::Info("Finalizando cliente");
  listening = false;
  StopRoutine(routine_);
  if (!multicastAddress.empty()) client.LeaveMulticast(multicastAddress);
  client.Close();
}

void LocalDiscovery::StartAsHost() {
  zel::SettingsStore& store = engine().GetSystem<zel::Settings>().store();
  store.SetString(SettingKeys::kServerIp, "127.0.0.1");
  store.Flush();
}

void LocalDiscovery::OnDisable() { StopClient(); }
void LocalDiscovery::OnDestroy() { StopClient(); }

zel::Routine LocalDiscovery::SearchingServers() {
  while (listening) {
    SearchPass();
    co_await wait;
  }
}

void LocalDiscovery::SearchPass() {
  const double now = time().unscaledTime;
  if (client.HasData()) {
    if (roomcount != static_cast<int>(rooms.size())) {
      roomcount = static_cast<int>(rooms.size());
      Redraw();
    }
    std::vector<uint8_t> buf;
    zel::Endpoint from;
    bool truncated = false;
    if (client.Receive(buf, from, truncated, kMaxDatagram)) {
      if (truncated) zel::Log::Warning("Descoberta local: anúncio de " + from.AddressText() + " ignorado: grande demais");
      else ReadAnnouncement(buf, from, now);
    }
  }
  // Expiry comes after the read, so a room whose announcement was just taken has a fresh time and
  // is not dropped. A room heard at 10.0 s is kept at 10.5 s and becomes stale just after.
  if (!rooms.empty()) {
    // The last stale room in the map's order; the others wait for the next passes.
    auto stale = rooms.end();
    for (auto it = rooms.begin(); it != rooms.end(); ++it)
      if (it->second + kRoomLifetime < now) stale = it;
    if (stale != rooms.end()) {
      // `roomsData` goes first: the key is read through the iterator, which erasing from `rooms`
      // makes invalid.
      roomsData.erase(stale->first);
      rooms.erase(stale);
      Redraw();
    }
  }
  Redraw();
}

void LocalDiscovery::ReadAnnouncement(std::span<const uint8_t> datagram, const zel::Endpoint& from, double now) {
  const std::string text(datagram.begin(), datagram.end());
  if (auto why = PeerText::Problem(text, kMaxDatagram); !why.empty()) {
    zel::Log::Warning("Descoberta local: anúncio de " + from.AddressText() + " ignorado: " + why);
    return;
  }
  std::vector<std::string> fields;
  for (size_t start = 0;;) {
    // Empty fields are kept: "a|b||c" gives four, the third empty. A text without a bar gives one
    // field, and "a|b" gives two, which is refused below.
    const size_t bar = text.find('|', start);
    fields.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  if (fields.size() < 3) {
    zel::Log::Warning("Descoberta local: anúncio de " + from.AddressText() + " ignorado: menos de três campos");
    return;
  }
  // The key is the third field, so "x|y|z" is room "z". Only a room not yet in the table stores
  // its fields; later announcements just renew its time, and changed fields are taken up only
  // after the room has expired.
  const std::string& key = fields[2];
  if (!rooms.contains(key)) {
    rooms[key] = now;
    roomsData[key] = fields;
    Redraw();
  }
  rooms[key] = now;
}

void LocalDiscovery::Redraw() {
  if (lobbyUI) lobbyUI->UpdateUI();
}

}  // namespace Zelvarra
