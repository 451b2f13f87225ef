#pragma once
// The network game's start on the ride scene's first root object. Every ride runs as a
// networked game: hosted and advertised, joined, or hosted privately (no network access, nothing
// chosen, or a lone ride from the command line). Stops the host or client when the ride goes.
// A client whose host goes away returns to the menu with a notice.
#include <chrono>
#include <optional>
#include <string>

#include "Scripts/GameData/GameData.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Routine.h"
#include "platform/core/Weak.h"
#include "Scripts/Multiplayer/ServerBroadcast.h"
#include "platform/net/HostResolver.h"
#include "platform/net/NetworkManager.h"


namespace Zelvarra {

class NetPlayer;

class LocalServer : public zel::Behaviour {
 public:
  GameData* gameData = nullptr;
  zel::Weak<zel::NetworkManager> networkManager;
  /// The local player, registered by that player itself.
  zel::Weak<NetPlayer> netplayer;
  ServerBroadcast* serverBroadcast = nullptr;
  ZEL_FIELDS(gameData, networkManager, serverBroadcast)

  /// How the game starts: from the stored "serverip" (the lobby's choice), or as the command line
  /// says.
  enum class Start { Stored, Private, Host, Join };
  Start start = Start::Stored;
  /// Join: the host's dotted address or host name.
  std::string joinAddress;
  /// > 0: the port to host on or join (else the manager's own).
  int port = 0;
  /// The name and bike the local player asks for instead of the stored ones.
  std::optional<std::string> nameOverride;
  int bikeOverride = -1;

  /// Shown when the host of a joined game went away.
  static constexpr const char* kHostLeftEn = "host left";
  static constexpr const char* kHostLeftPt = "o anfitrião saiu";
  /// Shown when a joined host's name has no address (or the lookup took too long).
  static constexpr const char* kHostNotFoundEn = "host not found";
  static constexpr const char* kHostNotFoundPt = "anfitrião não encontrado";
  /// Longest wait for a host name's address, s of real time (the lookup runs in the world's
  /// time, whatever pace the frames keep).
  float resolveTimeout = 5.0f;

  /// Looks a joined host's name up off the frame; tests give it a lookup of their own.
  zel::HostResolver resolver;

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

  /// The ride's LocalServer (on the first root object of "GAME"); null outside a ride.
  static LocalServer* OfRide(zel::Engine& engine);
  /// The ride's local player, once it registered itself; null before or outside a ride.
  static NetPlayer* LocalPlayer(zel::Engine& engine);

  /// Starts host or client (nothing without the advert service).
  void StartMP();
  /// Stops the client, or the host (ending the game for everyone), once the local player exists.
  void Stop();
  /// The ride is being left on purpose: a stopping client goes nowhere by itself.
  bool Leaving() const { return leaving_; }
  /// Back to the menu once, with the notice when a joined host went away (or `notice`).
  void ReturnToMenu(const char* noticeEn = kHostLeftEn, const char* noticePt = kHostLeftPt);
  /// True while a joined host's name is being looked up.
  bool resolving() const { return resolving_; }
  bool started() const { return started_; }

 private:
  zel::Routine StartWithoutLoadingScreen();
  void ReleasePicture();
  /// Connects to the host at a dotted address (back to the menu when it cannot).
  void Connect(const std::string& address);
  /// Polls the name lookup: connects with its answer, or gives up on an error or the time-out.
  void PollResolver();
  bool resolving_ = false;
  std::chrono::steady_clock::time_point resolveUntil_;
  std::string resolveName_;
  bool started_ = false;
  bool leaving_ = false;
  bool returned_ = false;
  bool holding_ = false;
  bool clientOnly_ = false;
};

}  // namespace Zelvarra
