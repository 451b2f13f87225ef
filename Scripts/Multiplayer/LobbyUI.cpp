/*
 * Shows the discovered hosts as rows and turns a choice into a stored "serverip" followed by a
 * change to the loading scene. Enabling the panel starts the browsing and a redraw loop; disabling
 * it ends both. A clicked row, or a typed address that matches a listed host, passes through
 * CheckHost before anything is stored, and that check may raise the fading version warning. Rows
 * and clicks walk the same server list, so a row's number is enough to find its host.
 */
#include "Scripts/Multiplayer/LobbyUI.h"

#include <algorithm>
#include <charconv>

#include "Scripts/Multiplayer/ClientListen.h"
#include "Scripts/Multiplayer/ServerAddress.h"
#include "Scripts/Multiplayer/WireFormat.h"
#include "Scripts/SaveGame/SettingKeys.h"
#include "Scripts/UI/Geral.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"
#include "platform/ui/UiActions.h"
#include "platform/ui/UiNavigation.h"

namespace Zelvarra {

void LobbyUI::RegisterActions() {
  using zel::UiActions;
  using zel::UiCallArgs;
  UiActions::Register<LobbyUI>("LobbyUI", "SelectRoom", [](LobbyUI& l, const UiCallArgs& a) {
    int i = 0;
    const char* end = a.arg.data() + a.arg.size();
    auto [p, ec] = std::from_chars(a.arg.data(), end, i);
    // The whole argument must be a number: "2" passes, while "2x" stops before the end and an
    // empty text gives an error. Without the end check "2x" would select room 2.
    if (ec != std::errc() || p != end) {
      zel::Log::Error("Argumento de sala inválido: '" + a.arg + "'");
      return;
    }
    l.SelectRoom(i);
  });
  UiActions::Register<LobbyUI>("LobbyUI", "CreateRoom", [](LobbyUI& l, const UiCallArgs&) { l.CreateRoom(); });
  UiActions::Register<LobbyUI>("LobbyUI", "RideAlone", [](LobbyUI& l, const UiCallArgs&) { l.RideAlone(); });
  UiActions::Register<LobbyUI>("LobbyUI", "StartRide", [](LobbyUI& l, const UiCallArgs&) { l.StartRide(); });
  UiActions::Register<LobbyUI>("LobbyUI", "JoinTypedAddress", [](LobbyUI& l, const UiCallArgs&) { l.JoinTypedAddress(); });
  UiActions::Register<LobbyUI>("LobbyUI", "Open", [](LobbyUI& l, const UiCallArgs&) { l.Open(); });
  UiActions::Register<LobbyUI>("LobbyUI", "Close", [](LobbyUI& l, const UiCallArgs&) { l.Close(); });
}

void LobbyUI::OnStart() {
  auto& device = engine().GetSystem<zel::Device>();
  version = device.Version();
  if (device.SystemLanguageIsPortuguese() && !mapsptbr.empty()) maps = mapsptbr;
  if (addressField)
    addressField->onValueChanged.Add([this](const std::string&) {
      if (addressMessage) addressMessage->node()->SetActive(false);
    }, this);
  Redraw();
}

void LobbyUI::OnEnable() {
  // The rows of an earlier opening are stale until the first answer.
  if (clientlist) clientlist->StartListening();
  redrawRoutine_ = StartRoutine(Redraws());
}

// Stopping the fade midway would leave the warning at its last alpha, so it is hidden here by hand
// and `fading_` cleared; the next opening then starts without it.
void LobbyUI::OnDisable() {
  if (clientlist) clientlist->StopListening();
  StopRoutine(redrawRoutine_);
  StopRoutine(fadeRoutine_);
  fading_ = false;
  if (versionWarning) versionWarning->node()->SetActive(false);
}

void LobbyUI::OnUpdate() {
  // Whatever brings the main screen back (the menu's own Esc) closes the lobby over it.
  if (menuPanel && menuPanel->ActiveSelf()) Close();
}

void LobbyUI::OnDestroy() {
  // The listener added in OnStart captures `this`, so it must not outlive the lobby.
  if (addressField) addressField->onValueChanged.RemoveOwner(this);
}

zel::Routine LobbyUI::Redraws() {
  zel::Wait wait(kRedrawInterval);
  while (true) {
    co_await wait;
    // Calls Redraw and not UpdateUI, so that the timed redraws stay out of the `redraws` count.
    Redraw();
  }
}

// Lengths are in characters, not bytes, so accented names are measured as they are read. `chars`
// must be at least 1: for 0 the subtraction would wrap around.
std::string LobbyUI::ForDisplay(const std::string& text, size_t chars) {
  if (zel::Utf8Length(text) <= chars) return text;
  return zel::Utf8Prefix(text, chars - 1) + "...";
}

// The index may come from another host, so it is checked before use: with five maps, 4 gives the
// last name and 7 gives "#7".
std::string LobbyUI::MapName(int index) const {
  if (index >= 0 && static_cast<size_t>(index) < maps.size()) return maps[index];
  return "#" + std::to_string(index);
}

void LobbyUI::UpdateUI() {
  ++redraws;
  Redraw();
}

void LobbyUI::Redraw() {
  // Every row is hidden first, so rows left over from a longer list, and those past kMaxRows, do
  // not stay on screen.
  for (RoomUI& row : roomsUI)
    if (row.btnRoom) row.btnRoom->node()->SetActive(false);
  size_t k = 0;
  if (clientlist) {
    for (const auto& [address, r] : clientlist->discoveredServers) {
      if (k >= kMaxRows || k >= roomsUI.size()) break;
      RoomUI& row = roomsUI[k++];
      if (row.btnRoom) row.btnRoom->node()->SetActive(true);
      // Peer texts are plain text cut to the row; a label draws them as they are.
      if (row.hostname) row.hostname->text = ForDisplay(r.playerName, kNameChars);
      if (row.mapname) row.mapname->text = MapName(r.mapIndex);
      row.mapindex = r.mapIndex;
      // A version is written only when it differs from this copy's; the empty text also wipes what
      // an earlier host left in the row.
      if (row.hostversion) row.hostversion->text = r.version == version ? "" : "v" + ForDisplay(r.version, kVersionChars);
    }
  }
  if (emptyLabel) emptyLabel->node()->SetActive(k == 0);
}

void LobbyUI::Store(const std::string& serverip) {
  zel::SettingsStore& store = engine().GetSystem<zel::Settings>().store();
  store.SetString(SettingKeys::kServerIp, serverip);
  store.Flush();
}

void LobbyUI::CreateRoom() { Store("host"); }

void LobbyUI::RideAlone() { Store(""); }

void LobbyUI::StartAsClient(const std::string& serverip) { Store(serverip); }

void LobbyUI::StartRide() {
  if (geral) geral->IrParaCena("LOADING");
  else zel::Log::Error("Lobby sem Geral: a corrida não começa");
}

// Three outcomes: same version and known map is true with no warning; another version with a known
// map and the same wire format warns but is still true; an unknown map, or another wire format,
// warns and is false.
bool LobbyUI::CheckHost(const DiscoveryResponse& host) {
  const bool mapKnown = host.mapIndex >= 0 && static_cast<size_t>(host.mapIndex) < maps.size();
  if (host.version == version && mapKnown) return true;
  // A map this copy lacks means another version too, whatever the text says.
  if (versionDetail) versionDetail->text = "v" + ForDisplay(host.version, kVersionChars) + " / v" + version;
  // A second choice during a warning restarts it at full strength; with the old routine left
  // running, two would write the same alpha.
  StopRoutine(fadeRoutine_);
  fadeRoutine_ = StartRoutine(FadeWarning());
  const bool joinable = mapKnown && WireFormat::Same(host.version, version);
  zel::Log::Warning("Servidor com outra versão (" + host.version + ", esta " + version + ")" +
                    (joinable ? ": mesmo formato de rede" : ": não dá para entrar"));
  return joinable;
}

zel::Routine LobbyUI::FadeWarning() {
  if (!versionWarning) co_return;
  fading_ = true;
  versionWarning->node()->SetActive(true);
  versionWarning->alpha = 1.0f;
  co_await zel::Wait(kWarningHold);
  for (float t = 0; t < kWarningFade;) {
    co_await zel::NextFrame();
    t += time().deltaTime;
    // After 0.25 s of the fade alpha is 0.75. The clamp matters on the last frame, where t can
    // pass kWarningFade and the difference would turn negative.
    versionWarning->alpha = std::max(0.0f, 1.0f - t / kWarningFade);
  }
  versionWarning->alpha = 0.0f;
  versionWarning->node()->SetActive(false);
  fading_ = false;
}

bool LobbyUI::WarningShown() const {
  return fading_ && versionWarning && versionWarning->node()->ActiveInHierarchy() && versionWarning->alpha > 0;
}

void LobbyUI::SelectRoom(int index) {
  if (!clientlist || index < 0 || index >= static_cast<int>(kMaxRows)) return;
  int k = 0;
  for (const auto& [address, r] : clientlist->discoveredServers) {
    // Counts entries in the order Redraw drew them. An index within kMaxRows but past the end of
    // the list matches nothing, and the call ends with nothing stored.
    if (k++ != index) continue;
    if (!CheckHost(r)) return;
    if (gameData) gameData->currentMap = r.mapIndex;
    StartAsClient(address);
    StartRide();
    return;
  }
}

bool LobbyUI::JoinTypedAddress() {
  const std::string typed = addressField ? addressField->text : "";
  auto address = ServerAddress::Parse(typed);
  if (!address) {
    zel::Log::Warning("Endereço digitado recusado (" + address.error() + ")");
    if (addressMessage) addressMessage->node()->SetActive(true);
    return false;
  }
  if (addressMessage) addressMessage->node()->SetActive(false);
  // A typed host that also answered discovery is checked like its row, and its map is ridden.
  if (clientlist) {
    // The lookup uses the host part alone, so a typed port does not hide a listed host. A host not
    // in the list is joined without a version check and leaves currentMap as it was.
    if (auto it = clientlist->discoveredServers.find(address->host); it != clientlist->discoveredServers.end()) {
      if (!CheckHost(it->second)) return false;
      if (gameData) gameData->currentMap = it->second.mapIndex;
    }
  }
  StartAsClient(address->Text());
  StartRide();
  return true;
}

void LobbyUI::Open() {
  // The menu goes first because OnUpdate closes the lobby whenever it finds the menu panel active.
  if (menuPanel) menuPanel->SetActive(false);
  node()->SetActive(true);
}

void LobbyUI::Close() {
  node()->SetActive(false);
  if (!menuPanel) return;
  menuPanel->SetActive(true);
  // The menu's keys come back where they left.
  if (auto* nav = menuPanel->GetComponent<zel::UiNavigation>(); nav && openButton) nav->Focus(openButton);
}

}  // namespace Zelvarra
