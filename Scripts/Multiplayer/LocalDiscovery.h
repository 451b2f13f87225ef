#pragma once
// A passive listener on a UDP multicast group: each announcement is text split at '|', whose
// third field names a room. Rooms not heard for half a second expire, one per pass. Polled on
// the main thread every 0.1 s, receiving only when a datagram is waiting, so it never blocks.
// Its tables are its own; the lobby's list does not read them.
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"
#include "platform/net/UdpSocket.h"

namespace Zelvarra {

class LobbyUI;

class LocalDiscovery : public zel::Behaviour {
 public:
  /// The multicast listener, open while listening.
  zel::UdpSocket client;
  /// The game's port and group; tests point them elsewhere (an empty group joins none).
  int PORT = 4890;
  std::string multicastAddress = "239.0.0.222";
  /// Not read.
  int roomCount = 0;
  /// Asked to redraw (may be absent).
  LobbyUI* lobbyUI = nullptr;
  /// Room key → when it was last heard, seconds of running time.
  std::map<std::string, double> rooms;
  /// Room key → the fields of its first announcement.
  std::map<std::string, std::vector<std::string>> roomsData;
  bool listening = false;
  /// The room count at the last redraw check.
  int roomcount = 0;
  /// The pause between passes, made once.
  zel::Wait wait{0.1f};
  ZEL_FIELDS(roomCount, lobbyUI)

  /// A room is dropped when not heard for this long, s.
  static constexpr double kRoomLifetime = 0.5;
  /// Longest announcement read, bytes; longer ones are dropped.
  static constexpr size_t kMaxDatagram = 1400;

  /// Starts listening when the device has network access and it is not listening already.
  void StartClient();
  void StopClient();
  /// Stores "serverip" = "127.0.0.1"; flush.
  void StartAsHost();

  /// Switching the lobby off ends its routine: the listener stops with it, so that a later
  /// StartClient starts afresh instead of finding it "already listening" and never polling.
  void OnDisable() override;
  void OnDestroy() override;

 private:
  zel::Routine SearchingServers();
  void SearchPass();
  void ReadAnnouncement(std::span<const uint8_t> datagram, const zel::Endpoint& from, double now);
  void Redraw();
  zel::RoutineId routine_ = 0;
};

}  // namespace Zelvarra
