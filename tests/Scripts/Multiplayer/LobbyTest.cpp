// The lobby panel of the menu scene, headless: rows from the server list, create room, joining a
// row or a typed address, the version warning, both languages and the keyboard. Browsing sends
// no requests here (answers are handed to the browsing side directly), so nothing leaves the
// machine; the wire itself is LanDiscoveryTest's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/GameData/GameData.h"
#include "Scripts/GameTypes.h"
#include "Scripts/Multiplayer/ClientListen.h"
#include "Scripts/Multiplayer/LobbyUI.h"
#include "Scripts/SaveGame/SettingKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"
#include "platform/input/Input.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiInputField.h"
#include "platform/ui/UiNavigation.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/GameScenesFixture.h"

namespace {

using Zelvarra::DiscoveryResponse;
using Zelvarra::LobbyUI;

// Opens the menu scene's lobby in an engine, feeds it hosts and presses its controls, then checks
// what is on screen, which scene runs, the map in the game record and the text stored under
// kServerIp. That text carries the outcome: "host" for a room of one's own, an empty string for a
// lone ride, otherwise the address to join. Each test calls OpenLobby first, because it fills the
// pointers that the other helpers use. Answer then puts hosts into the list behind the rows, and a
// join is followed by a frame before the active scene is read.
class LobbyTest : public zeltest::GameScenesTest {
 protected:
  zel::SettingsStore& store() { return engine.GetSystem<zel::Settings>().store(); }
  /// Loads the menu and opens its lobby; requests stay unsent.
  void OpenLobby(const std::string& lang = "en") {
    engine.GetSystem<zel::Device>().overrideLanguage = lang;
    auto loaded = engine.scenes().LoadSceneNow("MENU");
    ASSERT_TRUE(loaded) << loaded.error();
    menu = engine.scenes().GetScene("MENU");
    zel::Node* panel = menu->Find("Menu/LobbyPanel");
    // Fatal assertions only compile in a function returning void, so the objects found are handed
    // on through the fixture's members instead of being returned.
    ASSERT_NE(panel, nullptr);
    lobby = panel->GetComponent<LobbyUI>();
    list = panel->GetComponent<Zelvarra::ClientListen>();
    ASSERT_NE(lobby, nullptr);
    ASSERT_NE(list, nullptr);
    gameData = lobby->gameData;
    ASSERT_NE(gameData, nullptr);
    // Switched off before the click below, because opening the panel is what starts browsing.
    list->activeRequests = false;
    Frames(1);
    Click("Menu/Safe/Lobby/Open");
    Frames(1);
    ASSERT_TRUE(panel->ActiveInHierarchy());
  }
  zel::Node* Node(const std::string& path) { return menu->Find(path); }
  void Click(const std::string& path) {
    zel::Node* n = Node(path);
    ASSERT_NE(n, nullptr) << path;
    n->GetComponent<zel::UiButton>()->Click();
  }
  // Reads the text whether or not the node is on screen; the path must name an existing node that
  // holds a UiText.
  std::string Text(const std::string& path) { return Node(path)->GetComponent<zel::UiText>()->text; }
  bool Shown(const std::string& path) { return Node(path)->ActiveInHierarchy(); }
  static std::string Row(int i) { return "Menu/LobbyPanel/Panel/Room" + std::to_string(i); }
  /// An answer from `address`, as the browsing side hands it on.
  void Answer(const std::string& address, DiscoveryResponse r) {
    zel::Endpoint from;
    ASSERT_TRUE(zel::Endpoint::ParseAddress(address, from.address));
    from.port = 47777;
    list->ProcessResponse(r, from);
  }
  std::string Version() { return engine.GetSystem<zel::Device>().Version(); }

  zel::Scene* menu = nullptr;
  // The menu's objects go with the menu when the ride starts; the game record stays.
  LobbyUI* lobby = nullptr;
  Zelvarra::ClientListen* list = nullptr;
  Zelvarra::GameData* gameData = nullptr;
};

TEST_F(LobbyTest, FiveAnswersShowFourRowsInAddressOrderAndTheFifthRowDoesNothing) {
  OpenLobby();
  EXPECT_TRUE(Shown("Menu/LobbyPanel/Panel/Empty"));
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(Shown(Row(i))) << "an empty list hides every row";
  // Answers arrive out of address order; each one redraws at once.
  const char* addresses[] = {"10.0.0.5", "10.0.0.3", "10.0.0.1", "10.0.0.4", "10.0.0.2"};
  for (int i = 0; i < 5; ++i) Answer(addresses[i], {"Rider " + std::string(addresses[i]).substr(7), i % 2, Version()});
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(Shown(Row(i)));
    EXPECT_EQ(Text(Row(i) + "/Label"), "Rider " + std::to_string(i + 1));
    EXPECT_EQ(Text(Row(i) + "/Version"), "") << "same version: nothing to say";
  }
  EXPECT_FALSE(Shown(Row(4)));
  EXPECT_FALSE(Shown("Menu/LobbyPanel/Panel/Empty"));
  // 10.0.0.1 answered third (map 0), 10.0.0.2 fifth (map 0), 10.0.0.3 second (map 1).
  EXPECT_EQ(Text(Row(0) + "/Map"), "Neighbourhood");
  EXPECT_EQ(Text(Row(2) + "/Map"), "Circuit");
  EXPECT_EQ(lobby->roomsUI[2].mapindex, 1);

  store().SetString(Zelvarra::SettingKeys::kServerIp, "untouched");
  // Index 4 belongs to a host that is in the list but has no visible row; -1 and 99 lie outside at
  // either end. A join would overwrite the "untouched" marker, so its survival shows that none of
  // the three was taken.
  lobby->SelectRoom(4);
  lobby->SelectRoom(-1);
  lobby->SelectRoom(99);
  Frames(1);
  EXPECT_EQ(store().GetString(Zelvarra::SettingKeys::kServerIp, ""), "untouched");
  EXPECT_EQ(Active(), "MENU");
}

TEST_F(LobbyTest, ChoosingARowJoinsThatHostOnItsMapAndStartsTheRide) {
  OpenLobby();
  Answer("10.0.0.9", {"Bia", 0, Version()});
  Answer("10.0.0.7", {"Caio", 1, Version()});
  // The chosen host rides map 1, so starting from 0 makes sure the 1 checked below was set by the
  // join.
  gameData->currentMap = 0;
  Click(Row(0));  // 10.0.0.7, first by address
  EXPECT_EQ(store().GetString(Zelvarra::SettingKeys::kServerIp, ""), "10.0.0.7");
  EXPECT_EQ(gameData->currentMap, 1);
  Frames(1);
  EXPECT_EQ(Active(), "LOADING");
}

TEST_F(LobbyTest, CreateRoomStoresHostAndTheMenusRideButtonAPrivateGameBothStartTheRide) {
  const struct {
    const char* button;
    const char* stored;
  } cases[] = {
      {"Menu/LobbyPanel/Panel/Create", "host"},
      // A lone ride is advertised to no one.
      {"Menu/Safe/Main/Ride", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // Opened anew for each button, since the case before ended in the LOADING scene and the
    // pointers must refer to the new menu.
    OpenLobby();
    // Left from an earlier join: must not be ridden again by a lone ride.
    store().SetString(Zelvarra::SettingKeys::kServerIp, "10.0.0.7");
    // The ride button sits under Menu/Safe, which is hidden while the lobby is open, so the panel
    // is closed first.
    if (std::string(c.button).find("Safe") != std::string::npos) Click("Menu/LobbyPanel/Panel/Back");
    Click(c.button);
    // The default "unset" tells a stored empty string from a missing key; with "" as the default,
    // the lone ride would pass even if the key had been deleted.
    EXPECT_EQ(store().GetString(Zelvarra::SettingKeys::kServerIp, "unset"), c.stored);
    Frames(1);
    EXPECT_EQ(Active(), "LOADING");
  }
}

TEST_F(LobbyTest, BrowsingRunsWhileThePanelIsOpenAndTheRowsFollowTheListEveryHalfSecond) {
  OpenLobby();
  EXPECT_TRUE(list->isDiscovering());
  EXPECT_FALSE(Shown("Menu/Safe"));
  // A change to the list that no answer announced shows at the next redraw, within 0.5 s.
  list->discoveredServers["10.0.0.1"] = {"Ana", 0, Version()};
  Frames(1);
  EXPECT_FALSE(Shown(Row(0)));
  // With the frame before, 31 frames at 60 a second make 0.517 s, just over one redraw interval.
  Frames(30);
  EXPECT_TRUE(Shown(Row(0)));
  list->discoveredServers.clear();
  Frames(31);
  EXPECT_FALSE(Shown(Row(0)));

  // A host is listed before closing, so that the empty list after reopening proves it was cleared
  // and not merely never filled.
  Answer("10.0.0.1", {"Ana", 0, Version()});
  Click("Menu/LobbyPanel/Panel/Back");
  Frames(1);
  EXPECT_FALSE(list->isDiscovering());
  EXPECT_TRUE(Shown("Menu/Safe"));
  // Opening again starts from an empty list.
  Click("Menu/Safe/Lobby/Open");
  Frames(1);
  EXPECT_TRUE(list->isDiscovering());
  EXPECT_TRUE(list->discoveredServers.empty());
  // Long enough for a redraw, so the row is hidden because the list is empty and not because
  // nothing has been drawn yet.
  Frames(31);
  EXPECT_FALSE(Shown(Row(0)));
}

TEST_F(LobbyTest, AnotherVersionWarnsForThreeSecondsFadesInOneAndIsJoinedOnlyOnTheSameWireFormat) {
  struct Case {
    const char* what;
    std::string version;
    int map;
    bool warns, joins;
  };
  const std::string v = zel::Engine().GetSystem<zel::Device>().Version();
  // From a version "0.1.0" the second string becomes "0.1.999": the first two numbers agree, so
  // the wire format is the same. "0.999.0" differs in the second number and is refused.
  const std::string nextMinor = "0.999.0", samePatchLine = v.substr(0, v.rfind('.')) + ".999";
  // Warning and joining are separate outcomes: another patch release warns and still joins, while
  // an unknown map is refused with the same warning although the versions are equal.
  const Case cases[] = {
      {"same version", v, 1, false, true},
      {"another patch release", samePatchLine, 1, true, true},
      {"another minor release", nextMinor, 1, true, false},
      {"an unreadable version", "beta<b>", 1, true, false},
      {"a map this copy lacks", v, 7, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenLobby();
    store().SetString(Zelvarra::SettingKeys::kServerIp, "untouched");
    gameData->currentMap = 0;
    Answer("10.0.0.3", {"Host", c.map, c.version});
    // For the unknown map the row shows no version, as the versions agree; that host gives itself
    // away only when it is chosen.
    EXPECT_EQ(Text(Row(0) + "/Version"), c.version == v ? "" : "v" + c.version) << "shown as it came";
    zel::LogCapture log;
    lobby->SelectRoom(0);  // a join replaces the menu at once: only the log is left to ask
    EXPECT_EQ(log.Contains("Servidor com outra versão"), c.warns);
    if (!c.joins) EXPECT_EQ(lobby->WarningShown(), c.warns);
    EXPECT_EQ(store().GetString(Zelvarra::SettingKeys::kServerIp, ""), c.joins ? "10.0.0.3" : "untouched");
    EXPECT_EQ(gameData->currentMap, c.joins ? c.map : 0);
    Frames(1);
    EXPECT_EQ(Active(), c.joins ? "LOADING" : "MENU");
    // Only a refused join leaves the menu, and with it the warning, in place to be watched over
    // the next frames.
    if (c.joins || !c.warns) continue;
    EXPECT_EQ(Text("Menu/LobbyPanel/Panel/VersionWarning/Detail"), "v" + c.version + " / v" + v);
    auto* warning = Node("Menu/LobbyPanel/Panel/VersionWarning")->GetComponent<zel::UiGroup>();
    Frames(170);  // 2.85 s
    EXPECT_FLOAT_EQ(warning->alpha, 1.0f);
    Frames(40);  // 3.5 s
    // One frame ran before the 170, so this is frame 211, or 3.52 s. A straight fade from 1 at 3 s
    // to 0 at 4 s would stand near 0.48, well inside the two bounds.
    EXPECT_GT(warning->alpha, 0.3f);
    EXPECT_LT(warning->alpha, 0.7f);
    Frames(40);  // 4.17 s
    EXPECT_FALSE(lobby->WarningShown());
    EXPECT_FALSE(Shown("Menu/LobbyPanel/Panel/VersionWarning"));
  }
}

TEST_F(LobbyTest, ATypedAddressIsRefusedWithAMessageOrStoredAndRidden) {
  OpenLobby();
  auto* field = Node("Menu/LobbyPanel/Panel/Address")->GetComponent<zel::UiInputField>();
  store().SetString(Zelvarra::SettingKeys::kServerIp, "untouched");
  zel::LogCapture log;
  // In order: nothing typed, the word reserved for hosting, a number above 255, an empty label
  // between two dots, and a port above 65535.
  for (const char* bad : {"", "host", "10.0.0.300", "garagem..lan", "10.0.0.1:99999"}) {
    SCOPED_TRACE(bad);
    field->SetText(bad);
    // From the second address on, the previous refusal has left its message up. It has to be gone
    // here, or the check after the click could pass on the old one.
    EXPECT_FALSE(Shown("Menu/LobbyPanel/Panel/AddressMessage")) << "typing hides the last message";
    Click("Menu/LobbyPanel/Panel/Join");
    EXPECT_TRUE(Shown("Menu/LobbyPanel/Panel/AddressMessage"));
    EXPECT_EQ(store().GetString(Zelvarra::SettingKeys::kServerIp, ""), "untouched");
    Frames(1);
    EXPECT_EQ(Active(), "MENU");
  }
  EXPECT_TRUE(log.Contains("Endereço digitado recusado"));
  // Searching backwards from position 0 can only match at the very start, so this tests the
  // beginning of the message and leaves the rest of its wording free.
  EXPECT_EQ(Text("Menu/LobbyPanel/Panel/AddressMessage").rfind("Not an address", 0), 0u);

  gameData->currentMap = 0;
  field->SetText(" garagem.lan:7777 ");
  Click("Menu/LobbyPanel/Panel/Join");
  EXPECT_EQ(store().GetString(Zelvarra::SettingKeys::kServerIp, ""), "garagem.lan:7777");
  EXPECT_EQ(gameData->currentMap, 0) << "a host not listed: the menu's map";
  Frames(1);
  EXPECT_EQ(Active(), "LOADING");
}

TEST_F(LobbyTest, ATypedAddressOfAListedHostRidesItsMapAndIsCheckedLikeItsRow) {
  OpenLobby();
  auto* field = Node("Menu/LobbyPanel/Panel/Address")->GetComponent<zel::UiInputField>();
  // The same address answers twice in this test. The later answer replaces the entry, so the
  // unchanged text in the field is refused at first and accepted after the host reports this
  // copy's version.
  Answer("10.0.0.4", {"Duda", 1, "0.999.0"});
  field->SetText("10.0.0.4");
  EXPECT_FALSE(lobby->JoinTypedAddress()) << "another wire format";
  EXPECT_TRUE(lobby->WarningShown());
  Answer("10.0.0.4", {"Duda", 1, Version()});
  gameData->currentMap = 0;
  EXPECT_TRUE(lobby->JoinTypedAddress());
  EXPECT_EQ(gameData->currentMap, 1);
  EXPECT_EQ(store().GetString(Zelvarra::SettingKeys::kServerIp, ""), "10.0.0.4");
}

TEST_F(LobbyTest, TextsAndMapNamesInBothLanguages) {
  struct Case {
    const char* lang;
    const char* title;
    const char* map1;
    const char* open;
  };
  // German stands for any language without texts of its own here: it gets the English ones, map
  // names included.
  const Case cases[] = {
      {"pt", "Jogos na rede", "Autódromo", "Pilotar junto"},
      {"en", "Games on the network", "Circuit", "Ride together"},
      {"de", "Games on the network", "Circuit", "Ride together"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    OpenLobby(c.lang);
    Answer("10.0.0.1", {"Ana", 1, Version()});
    EXPECT_EQ(Text("Menu/LobbyPanel/Panel/Title"), c.title);
    EXPECT_EQ(Text(Row(0) + "/Map"), c.map1);
    EXPECT_EQ(Text("Menu/Safe/Lobby/Open/Label"), c.open);
  }
}

TEST_F(LobbyTest, KeyboardOpensTheLobbyReachesARowAndGoesBack) {
  OpenLobby();
  Click("Menu/LobbyPanel/Panel/Back");
  Frames(1);
  // From the menu's first control, right reaches the lobby's button.
  Press(zel::Key::Right);
  Press(zel::Key::Return);
  ASSERT_TRUE(Shown("Menu/LobbyPanel"));
  Answer("10.0.0.2", {"Eva", 1, Version()});
  // The lobby opens on "Create room"; the first row lies to its left.
  Press(zel::Key::Escape);
  EXPECT_FALSE(Shown("Menu/LobbyPanel")) << "Esc goes back";
  Press(zel::Key::Return);
  ASSERT_TRUE(Shown("Menu/LobbyPanel")) << "the focus stayed on the lobby's button";
  // Needed a second time because reopening the lobby empties the list. Without a visible row, Left
  // would have no room to reach and Return could not join one.
  Answer("10.0.0.2", {"Eva", 1, Version()});
  Press(zel::Key::Left);
  Press(zel::Key::Return);
  EXPECT_EQ(store().GetString(Zelvarra::SettingKeys::kServerIp, ""), "10.0.0.2");
  EXPECT_EQ(Active(), "LOADING");
}

}  // namespace
