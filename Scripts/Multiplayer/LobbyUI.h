#pragma once
// The lobby panel of the menu: up to four games found on the network, a button that creates a
// room (host), and a field to join a host by its typed address where broadcasts do not pass.
// Nothing is joined here: the choice is stored as "serverip" and the ride's network start reads
// it. Browsing runs while the panel is shown; the rows are redrawn every 0.5 s and on each answer.
#include <string>
#include <vector>

#include "Scripts/GameData/GameData.h"
#include "Scripts/Multiplayer/RoomUI.h"
#include "Scripts/UI/Geral.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiInputField.h"
#include "platform/ui/UiText.h"

namespace Zelvarra {

class ClientListen;
struct DiscoveryResponse;

class LobbyUI : public zel::Behaviour {
 public:
  /// The rows; five exist, the first four are used.
  std::vector<RoomUI> roomsUI;
  /// currentMap is set when a room is joined.
  GameData* gameData = nullptr;
  /// This copy's version text, taken when the lobby starts.
  std::string version;
  /// Shown when a chosen host runs another version: fully for 3 s, then fading out over 1 s.
  zel::UiGroup* versionWarning = nullptr;
  /// Scene changes.
  Geral* geral = nullptr;
  /// The browsing side whose server list the rows show.
  ClientListen* clientlist = nullptr;
  /// Map names by map number (English; Portuguese ones below replace them on a Portuguese device).
  std::vector<std::string> maps;
  std::vector<std::string> mapsptbr;
  /// The join-by-address field, and the message shown under it when the text is refused.
  zel::UiInputField* addressField = nullptr;
  zel::UiText* addressMessage = nullptr;
  /// Shown while no host is listed (may be absent).
  zel::UiText* emptyLabel = nullptr;
  /// Filled with both versions when the warning shows (may be absent).
  zel::UiText* versionDetail = nullptr;
  /// Hidden while the lobby is open (the menu's main screen).
  zel::Node* menuPanel = nullptr;
  /// The menu's control that opened the lobby: focused again when the lobby closes (may be absent).
  zel::UiButton* openButton = nullptr;
  ZEL_FIELDS(roomsUI, gameData, version, versionWarning, geral, clientlist, maps, mapsptbr, addressField,
             addressMessage, emptyLabel, versionDetail, menuPanel, openButton)

  /// Rows drawn from the server list; rows past these are never used.
  static constexpr size_t kMaxRows = 4;
  /// Longest host name and version shown, in characters; longer ones end in "...".
  static constexpr size_t kNameChars = 22;
  static constexpr size_t kVersionChars = 12;
  /// Seconds between redraws; the warning's hold and fade.
  static constexpr float kRedrawInterval = 0.5f;
  static constexpr float kWarningHold = 3.0f;
  static constexpr float kWarningFade = 1.0f;

  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;
  void OnDestroy() override;

  /// Redraws the rows from the server list.
  void UpdateUI();
  /// Stores "serverip" = "host"; flush.
  void CreateRoom();
  /// The menu's lone ride: stores "serverip" = "" (a private game no one finds); flush.
  void RideAlone();
  /// Joins the index-th listed host (0..3): its map, "serverip" = its address, the ride starts.
  /// Another version shows the warning; a host whose wire format or map differs is not joined.
  void SelectRoom(int index);
  /// Stores "serverip" = `serverip`; flush.
  void StartAsClient(const std::string& serverip);
  /// Joins the address typed in `addressField`; a text that is not an address is refused with
  /// `addressMessage` and nothing stored. True when the ride starts.
  bool JoinTypedAddress();
  /// Starts the ride (the loading scene).
  void StartRide();
  /// Shows the lobby over the menu (browsing starts), and hides it again.
  void Open();
  void Close();
  /// True while the version warning shows.
  bool WarningShown() const;
  /// `text` cut to `chars` characters, "..." marking a cut.
  static std::string ForDisplay(const std::string& text, size_t chars);

  /// Redraws asked for by discovery since the lobby was made (the lobby's own every 0.5 s not counted).
  int redraws = 0;

  /// Registers the panel's actions for authored bindings.
  static void RegisterActions();

 private:
  zel::Routine Redraws();
  void Redraw();
  zel::Routine FadeWarning();
  /// Warns about another version; false when the host cannot be joined from this copy.
  bool CheckHost(const DiscoveryResponse& host);
  /// The map's shown name ("#n" for a map this copy does not have).
  std::string MapName(int index) const;
  void Store(const std::string& serverip);
  zel::RoutineId redrawRoutine_ = 0, fadeRoutine_ = 0;
  bool fading_ = false;
};

}  // namespace Zelvarra
