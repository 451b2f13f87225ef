// The showroom with the settings store in memory and the scriptable advert network: what entering
// stores, browsing and the select control, the offline tickets over launches, the reward codes,
// blocked adverts, a silent advert service, the reward bike's lock, and the player's name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Scripts/DesafioTwin/DesafioTwin.h"
#include "Scripts/Garage/Garage.h"
#include "Scripts/SaveGame/PlayerName.h"
#include "Scripts/SaveGame/Salvamento.h"
#include "Scripts/SaveGame/SettingKeys.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/device/MemorySettingsStore.h"
#include "platform/http/Http.h"
#include "platform/device/Settings.h"
#include "platform/input/Input.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/UiInputField.h"
#include "platform/ui/UiText.h"
#include "tests/Scripts/ZelADs/AdServiceFixture.h"

namespace zeltest {
namespace {

namespace fs = std::filesystem;
using Zelvarra::DesafioTwin;
using Zelvarra::Garage;
namespace Keys = Zelvarra::SettingKeys;

// Every request succeeds at the next poll: the advert network's probe passes, adverts are not blocked.
class ReachableHttp : public zel::HttpClient {
 public:
  // Nothing is answered inside Send: the callback waits for the next Poll, so callers see the same
  // delay between asking and hearing back as with a real client. Ids count up from 1.
  zel::HttpRequestId Send(const zel::HttpRequest&, Callback done) override {
    pending_.push_back(std::move(done));
    return static_cast<zel::HttpRequestId>(++sent_);
  }
  void Cancel(zel::HttpRequestId) override {}
  void Poll(double) override {
    // The list is moved out before the callbacks run. A callback that sends another request then
    // adds to the emptied member, not to the vector being walked, and that request is answered at
    // the following Poll.
    auto run = std::move(pending_);
    pending_.clear();
    for (auto& d : run) {
      zel::HttpResult r;
      r.outcome = zel::HttpOutcome::Success;
      r.status = 200;
      d(r);
    }
  }
  size_t Pending() const override { return pending_.size(); }

 private:
  std::vector<Callback> pending_;
  int sent_ = 0;
};

// Builds the showroom by hand under one root node, on top of the advert service fixture. SetUp
// prepares the folder, the settings and the bike list; a test calls Enter() itself, so it can
// first store the values that the garage should find.
class GarageTest : public AdServiceTest {
 protected:
  void SetUp() override {
    // Put in place before Start(), so that the advert service's probe meets the client that always
    // succeeds.
    engine.GetSystem<zel::Http>().Use(std::make_unique<ReachableHttp>());
    Zelvarra::RegisterGameLoaders(engine);
    dir = fs::temp_directory_path() / ("zel_garage_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    engine.GetSystem<zel::Device>().overrideDataPath = dir.string();
    engine.GetSystem<zel::Settings>().Use(std::make_unique<zel::MemorySettingsStore>());
    auto list = engine.assets().Load<Zelvarra::GarageData>("garage/GarageData.json");
    ASSERT_TRUE(list) << list.error();
    bikes = list.value();
    Start();
  }
  void TearDown() override { fs::remove_all(dir); }

  zel::SettingsStore& store() { return engine.GetSystem<zel::Settings>().store(); }
  // The panel hangs under root, so root must be set first. Destroying root then removes the panels
  // together with the garage.
  zel::Node* Panel(const char* name, bool shown) {
    zel::Node* n = engine.CreateNode(name, root);
    n->SetActive(shown);
    return n;
  }
  /// The garage as the menu holds it, started (its 0.1 s wait passed), on the selection screen.
  void Enter() {
    root = engine.CreateNode("Menu");
    twin = engine.CreateNode("Twin", root)->AddComponent<DesafioTwin>();
    g = engine.CreateNode("Garage", root)->AddComponent<Garage>();
    g->garage = bikes;
    g->bikePivot = engine.CreateNode("Pivot", root);
    g->bikePivot->SetPosition({2, 0, 5});
    g->bikeSelectionPanel = Panel("Selection", true);
    g->mainMenuPanel = Panel("Main", false);
    g->adLoadPanel = Panel("AdLoading", false);
    g->adBlockerPanel = Panel("AdBlocked", false);
    g->offlinePanel = Panel("Offline", false);
    // Select and the hint start shown, unlike the other controls, so a test can see that entering
    // hides Select.
    g->selectButton = Panel("Select", true);
    g->lockButton = Panel("Lock", false);
    g->tutorialDesafio = Panel("Hint", true);
    Simulate(0.15f);
  }
  /// Browses forward to list entry `index`.
  void ShowBike(int index) {
    while (g->currentBike != index) g->MostrarProxima();
  }
  // A key that was never written reads as bike 0, the same as a stored 0.
  int Stored() { return store().GetInt(Keys::kBikeIndex, 0); }
  static bool On(const zel::Node* n) { return n->ActiveSelf(); }
  // The service needs some simulated time to notice the lost connection. The assertion leaves only
  // this helper when it fails, not the calling test.
  void Offline() {
    engine.GetSystem<zel::Device>().overrideInternet = false;
    Simulate(0.5f);
    ASSERT_TRUE(ads->internetoff);
  }
  // The search includes `after` itself, so callers pass the previous result plus one to get the
  // next marked bike. It returns -1 when none is left.
  int FirstAdvertBike(int after = 0) const {
    for (int i = after; i < static_cast<int>(bikes->bikes.size()); ++i)
      if (bikes->bikes[static_cast<size_t>(i)].mostrarAd) return i;
    return -1;
  }

  fs::path dir;
  Zelvarra::GarageData* bikes = nullptr;
  zel::Node* root = nullptr;
  DesafioTwin* twin = nullptr;
  Garage* g = nullptr;
};

TEST_F(GarageTest, EnteringStoresBikeZeroAndHidesSelectWhateverWasStored) {
  // Any value but 0 would do: reading 0 afterwards shows that entering wrote the key, and not
  // merely that the default came back.
  store().SetInt(Keys::kBikeIndex, 5);
  Enter();
  EXPECT_EQ(Stored(), 0);
  EXPECT_EQ(g->currentBike, 0);
  EXPECT_FALSE(On(g->selectButton));
  EXPECT_EQ(ads->onReward.Count(), 2);  // the fixture's and the garage's
  // The showroom bike: still, on the pivot, without its rider and extras.
  zel::Node* bike = g->bikeInstance;
  ASSERT_NE(bike, nullptr);
  EXPECT_EQ(bike->parent(), g->bikePivot);
  EXPECT_LT(glm::distance(bike->Position(), g->bikePivot->Position()), 1e-4f);
  EXPECT_FALSE(bike->GetComponent<Zelvarra::ZelController>()->enabled());
  for (auto* rb : bike->GetComponentsInChildren<zel::RigidBody>(true)) EXPECT_TRUE(rb->IsKinematic());
  EXPECT_FALSE(bike->Find("PlayerZel")->ActiveSelf());
  EXPECT_FALSE(bike->Find("Extras")->ActiveSelf());
  // It stays where it stands and turns with the pivot.
  const zel::Vec3 forward = bike->Forward();
  Simulate(1.0f);
  EXPECT_LT(glm::distance(bike->Position(), g->bikePivot->Position()), 1e-3f);
  // A dot product of 0.999 is an angle of about 2.6 degrees, so within the simulated second the
  // bike must have turned by more than that.
  EXPECT_LT(glm::dot(bike->Forward(), forward), 0.999f);
  // Leaving the menu removes the listener.
  engine.DestroyImmediate(root);
  EXPECT_EQ(ads->onReward.Count(), 1);
}

TEST_F(GarageTest, WrapsBothWaysAndSelectShowsExactlyWhileTheShownBikeIsNotTheStoredOne) {
  Enter();
  const int last = static_cast<int>(bikes->bikes.size()) - 1;
  struct Step {
    const char* what;
    void (Garage::*op)();
    int shown;
    bool select;
  } steps[] = {
      {"previous on bike 0 shows the last", &Garage::MostrarAnterior, last, true},
      {"next on the last shows bike 0, the stored one", &Garage::MostrarProxima, 0, false},
      {"next", &Garage::MostrarProxima, 1, true},
      {"choosing bike 1 (no advert) stores it", &Garage::ChooseShown, 1, false},
      {"next", &Garage::MostrarProxima, 2, true},
      {"previous: back on the stored bike", &Garage::MostrarAnterior, 1, false},
      {"previous", &Garage::MostrarAnterior, 0, true},
  };
  // The steps form one walk and carry their state on, so their order matters. Bike 0 is the stored
  // one until the fourth step stores bike 1; from then on Select is hidden on bike 1 and shown on
  // bike 0.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    zel::Node* before = g->bikeInstance;
    (g->*s.op)();
    EXPECT_EQ(g->currentBike, s.shown);
    EXPECT_EQ(On(g->selectButton), s.select);
    Simulate(0.02f);
    zel::Node* now = g->bikeInstance;
    ASSERT_NE(now, nullptr);
    // Each browse step builds a new showroom bike. Choosing does not change which bike is shown,
    // so it is left out of this check.
    if (s.op != &Garage::ChooseShown) EXPECT_NE(now, before);
    // One showroom bike at a time.
    EXPECT_EQ(g->bikePivot->ChildCount(), 1u);
  }
  EXPECT_EQ(Stored(), 1);
  // Showing the stored bike again leaves the select control alone.
  g->MostrarMotoAtual();
  EXPECT_EQ(g->currentBike, 1);
  // The last step showed bike 0 while bike 1 was stored, which turned Select on, and it is still
  // on now.
  EXPECT_TRUE(On(g->selectButton));

  // The arguments are index, step and count: 0 - 1 goes round to 11, 11 + 1 = 12 goes round to 0,
  // and an empty list gives 0.
  EXPECT_EQ(Garage::Wrapped(0, -1, 12), 11);
  EXPECT_EQ(Garage::Wrapped(11, 1, 12), 0);
  EXPECT_EQ(Garage::Wrapped(3, 0, 0), 0);
}

TEST_F(GarageTest, LeftAndRightBrowseWhileTheSelectionScreenIsUp) {
  Enter();
  auto& input = engine.GetSystem<zel::Input>();
  // The key is down for one frame and up for the next, so a second press of the same key counts as
  // a new one.
  auto press = [&](zel::Key k) {
    input.InjectKey(k, true);
    engine.Frame(kDt);
    input.InjectKey(k, false);
    engine.Frame(kDt);
  };
  press(zel::Key::Right);
  press(zel::Key::Right);
  EXPECT_EQ(g->currentBike, 2);
  press(zel::Key::Left);
  EXPECT_EQ(g->currentBike, 1);
  // With the selection panel hidden the garage ignores the arrows, so the shown bike stays at 1.
  g->bikeSelectionPanel->SetActive(false);
  press(zel::Key::Right);
  EXPECT_EQ(g->currentBike, 1);
}

// ChooseShown stores a bike that needs no advert; Selecionar is the advert path and leaves an
// unmarked bike alone. No ticket is taken, no advert is loaded and no panel changes, with or
// without a connection.
TEST_F(GarageTest, SelecionarOnABikeWithoutTheAdvertMarkChangesNothing) {
  Enter();
  ShowBike(1);
  ASSERT_FALSE(bikes->bikes[1].mostrarAd);
  // Offline comes second because the helper only switches the connection off and nothing here
  // switches it back on.
  for (bool offline : {false, true}) {
    SCOPED_TRACE(offline ? "offline" : "online");
    if (offline) Offline();
    g->Selecionar();
    EXPECT_EQ(Stored(), 0);
    EXPECT_TRUE(On(g->selectButton));
    EXPECT_TRUE(On(g->bikeSelectionPanel));
    EXPECT_FALSE(On(g->adLoadPanel));
    EXPECT_FALSE(store().HasKey(Keys::kOffTicket));
    EXPECT_FALSE(store().HasKey(Keys::kOffline));
    EXPECT_TRUE(network->loadedUnits.empty());
  }
}

TEST_F(GarageTest, OfflineOneTicketALaunchOnTheFirstAdvertChoice) {
  Enter();
  Offline();
  const int a = FirstAdvertBike(), b = FirstAdvertBike(a + 1), c = FirstAdvertBike(b + 1);
  ASSERT_GT(a, 0);
  ASSERT_GT(c, b);
  ShowBike(a);
  g->Selecionar();
  EXPECT_EQ(Stored(), a);
  // No ticket count was stored before, so the garage starts from three and this choice leaves two.
  // The launch's number is stored beside it, and that is how the next choice is known to belong to
  // the same launch.
  EXPECT_EQ(store().GetInt(Keys::kOffTicket, -1), 2);
  EXPECT_EQ(store().GetInt(Keys::kOffline, -1), ads->offlineseed);
  EXPECT_TRUE(Logged("offline tickets=3"));
  EXPECT_FALSE(On(g->selectButton));
  // A second choice in the same launch is free.
  ShowBike(b);
  g->Selecionar();
  EXPECT_EQ(Stored(), b);
  EXPECT_EQ(store().GetInt(Keys::kOffTicket, -1), 2);
  // The next launch draws a new number: its first choice takes a ticket.
  ads->offlineseed = ads->offlineseed == 9998 ? 1000 : ads->offlineseed + 1;
  ShowBike(c);
  g->Selecionar();
  EXPECT_EQ(Stored(), c);
  // The stored launch number no longer matched the service's, so this choice counted as the first
  // of a launch: two tickets became one.
  EXPECT_EQ(store().GetInt(Keys::kOffTicket, -1), 1);
  EXPECT_TRUE(network->loadedUnits.empty());
}

TEST_F(GarageTest, OfflineWithoutTicketsShowsTheOfflinePanelOnceALaunch) {
  store().SetInt(Keys::kOffTicket, 0);
  Enter();
  Offline();
  const int a = FirstAdvertBike();
  ShowBike(a);
  g->Selecionar();
  EXPECT_EQ(Stored(), 0);
  EXPECT_TRUE(On(g->offlinePanel));
  EXPECT_FALSE(On(g->bikeSelectionPanel));
  EXPECT_EQ(store().GetInt(Keys::kOffTicket, -1), 0);
  // The launch is marked as used even though there was no ticket to take. This mark is what keeps
  // the later choice below from opening the panel again.
  EXPECT_EQ(store().GetInt(Keys::kOffline, -1), ads->offlineseed);
  g->CloseOffline();
  EXPECT_TRUE(On(g->bikeSelectionPanel));
  EXPECT_FALSE(On(g->offlinePanel));
  // Later choices of the launch: nothing stored, nothing shown.
  g->Selecionar();
  EXPECT_EQ(Stored(), 0);
  EXPECT_FALSE(On(g->offlinePanel));
  EXPECT_EQ(store().GetInt(Keys::kOffTicket, -1), 0);
}

TEST_F(GarageTest, WatchedAdvertRunsZeroTwoOneAndLaterAdvertBikesOfTheVisitNeedNone) {
  // One ticket is stored so that the refill to three can be seen once the reward has been earned.
  store().SetInt(Keys::kOffTicket, 1);
  Enter();
  const int a = FirstAdvertBike(), b = FirstAdvertBike(a + 1);
  ShowBike(a);
  g->Selecionar();
  EXPECT_TRUE(On(g->adLoadPanel));
  EXPECT_FALSE(On(g->bikeSelectionPanel));
  EXPECT_FALSE(On(g->selectButton));
  Frames(4);  // loaded and shown: code 0
  ASSERT_NE(network->last(), nullptr);
  EXPECT_FALSE(On(g->adLoadPanel));
  EXPECT_FALSE(On(g->bikeSelectionPanel));
  EXPECT_EQ(Stored(), 0);
  network->last()->EarnReward();  // code 2
  // The bike is stored as soon as the reward arrives, while the advert is still open. Closing it
  // only brings the selection screen back.
  EXPECT_EQ(Stored(), a);
  EXPECT_EQ(g->xc, 1);
  EXPECT_EQ(store().GetInt(Keys::kOffTicket, -1), 3);
  network->last()->Close();  // code 1
  EXPECT_TRUE(On(g->bikeSelectionPanel));
  EXPECT_EQ(codes, (std::vector<int>{0, 2, 1}));

  ShowBike(b);
  g->Selecionar();
  EXPECT_EQ(Stored(), b);
  EXPECT_TRUE(On(g->bikeSelectionPanel));
  EXPECT_FALSE(On(g->adLoadPanel));
  // Still the single load from the first bike: the second was stored inside Selecionar, without a
  // request to the network.
  EXPECT_EQ(network->loadedUnits.size(), 1u);
}

TEST_F(GarageTest, CodeThreeStoresTheShownBikeReturnsToSelectionAndRefillsTickets) {
  store().SetInt(Keys::kOffTicket, 0);
  Enter();
  ads->timer = 0;  // an advert opened moments ago: the service answers 3 at once
  const int a = FirstAdvertBike();
  ShowBike(a);
  g->Selecionar();
  // No frame runs between the choice and this check, so code 3 and all that follows from it happen
  // inside the Selecionar call.
  EXPECT_EQ(codes, std::vector<int>{3});
  EXPECT_TRUE(Logged("Limite de tempo atingido, liberando moto!"));
  EXPECT_EQ(Stored(), a);
  EXPECT_TRUE(On(g->bikeSelectionPanel));
  EXPECT_FALSE(On(g->adLoadPanel));
  EXPECT_EQ(store().GetInt(Keys::kOffTicket, -1), 3);
  EXPECT_EQ(g->xc, 1);
}

TEST_F(GarageTest, ClosedBeforeTheRewardStoresNothing) {
  Enter();
  // Queued before the choice, because the network takes its scripted answer when the advert is
  // loaded.
  network->script.push_back({zel::FakeAdNetwork::Load::Kind::Advert, 0, true});
  ShowBike(FirstAdvertBike());
  g->Selecionar();
  Frames(4);
  network->last()->Close();
  // Code 2, the one that stores the bike, is missing here: the advert was shown (0) and closed
  // (1), so the earlier choice stays.
  EXPECT_EQ(codes, (std::vector<int>{0, 1}));
  EXPECT_EQ(Stored(), 0);
  EXPECT_EQ(g->xc, 0);
  EXPECT_TRUE(On(g->bikeSelectionPanel));
}

TEST_F(GarageTest, AnAdvertServiceThatStaysSilentGivesTheSelectionBackAfterTheTimeOut) {
  Enter();
  // A load error other than no-fill reaches no listener.
  network->script.push_back({zel::FakeAdNetwork::Load::Kind::Error, 2, true});
  ShowBike(FirstAdvertBike());
  g->Selecionar();
  // The panel is checked one second before the time-out and, after 1.5 s more, half a second past
  // it. This leaves room on both sides for the size of a frame.
  Simulate(g->adLoadTimeout - 1.0f);
  EXPECT_TRUE(On(g->adLoadPanel));
  Simulate(1.5f);
  EXPECT_FALSE(On(g->adLoadPanel));
  EXPECT_TRUE(On(g->bikeSelectionPanel));
  EXPECT_EQ(Stored(), 0);
  EXPECT_TRUE(codes.empty());
}

TEST_F(GarageTest, BlockedAdvertsShowTheirPanelForFourSecondsThenTheMenuWithTheStoredBike) {
  Enter();
  // The HTTP client of these tests always answers, so blocking has to be switched on in the
  // service itself.
  ads->simulateDNS = true;
  ShowBike(FirstAdvertBike());
  g->Selecionar();
  EXPECT_TRUE(On(g->adBlockerPanel));
  EXPECT_FALSE(On(g->bikeSelectionPanel));
  // 3.9 s and then 4.1 s in total: one check on each side of the four seconds.
  Simulate(3.9f);
  EXPECT_TRUE(On(g->adBlockerPanel));
  Simulate(0.2f);
  EXPECT_FALSE(On(g->adBlockerPanel));
  EXPECT_TRUE(On(g->mainMenuPanel));
  EXPECT_EQ(g->currentBike, 0);
  EXPECT_EQ(Stored(), 0);
  EXPECT_TRUE(network->loadedUnits.empty());
}

TEST_F(GarageTest, ThePanelsOkOnTheBlockedPanelCancelsTheLateReturn) {
  Enter();
  ads->simulateDNS = true;
  ShowBike(FirstAdvertBike());
  g->Selecionar();
  g->BackToMenu();
  EXPECT_TRUE(On(g->mainMenuPanel));
  // Back in the showroom before the 4 s are up: browsing is not undone by a stale return.
  g->OpenSelection();
  ShowBike(3);
  // Five seconds go well past the four of the cancelled return. Had it still been pending, it
  // would have put bike 0 and the main menu back.
  Simulate(5.0f);
  EXPECT_EQ(g->currentBike, 3);
  EXPECT_TRUE(On(g->bikeSelectionPanel));
}

TEST_F(GarageTest, TheRewardBikesLockFollowsTheChallengeFile) {
  struct Case {
    const char* what;
    int status;  // byte 768 of the file; -1: no file, -2: a file too short to hold it
    bool lockBefore;
    bool lockAfter;
  } cases[] = {
      {"no file yet: created locked", -1, false, true},
      {"status 32: locked", 32, false, true},
      {"status 73: unlocked", 73, true, false},
      {"any other status leaves the lock as it was (shown)", 5, true, true},
      {"any other status leaves the lock as it was (hidden)", 5, false, false},
      {"a short file leaves it as it was", -2, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The garage and twin of the previous case go first, so that they neither listen to adverts
    // nor hold the status of the old file. On the first pass there is no root yet.
    if (root) engine.DestroyImmediate(root);
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (c.status == -2) std::ofstream(dir / DesafioTwin::FILE_NAME) << "short";
    Enter();
    // Written after Enter() because the twin does the writing. The two negative cases skip this
    // and keep the missing or short file.
    if (c.status >= 0) ASSERT_TRUE(twin->SaveData(DesafioTwin::FILE_NAME, static_cast<uint8_t>(c.status), 768, 1024));
    // Stops one bike before the reward bike, so the lock can be set by hand right before the one
    // step that reads the file. With status 5 and the lock shown, for example, it must still be
    // shown afterwards.
    ShowBike(Garage::kRewardBike - 1);
    g->lockButton->SetActive(c.lockBefore);
    g->MostrarProxima();
    EXPECT_EQ(On(g->lockButton), c.lockAfter);
    if (c.status == -1) {
      EXPECT_EQ(fs::file_size(dir / DesafioTwin::FILE_NAME), 1024u);
      EXPECT_EQ(twin->obd, DesafioTwin::kLocked);
    }
  }
  // Locked: the select control only shows the hint; any other bike hides the lock and the hint.
  if (root) engine.DestroyImmediate(root);
  fs::remove_all(dir);
  Enter();
  // The folder was just emptied, so reaching the reward bike creates a new file, and that file
  // starts locked.
  ShowBike(Garage::kRewardBike);
  ASSERT_TRUE(On(g->lockButton));
  // Hidden by hand first, so that seeing the hint afterwards is the work of ChooseShown.
  g->tutorialDesafio->SetActive(false);
  g->ChooseShown();
  EXPECT_EQ(Stored(), 0);
  EXPECT_TRUE(On(g->tutorialDesafio));
  g->MostrarProxima();
  EXPECT_FALSE(On(g->lockButton));
  EXPECT_FALSE(On(g->tutorialDesafio));
}

TEST_F(GarageTest, ARiderlessTemplateIsLoggedAndStillMadeStill) {
  Enter();
  auto made = engine.Instantiate(bikes->bikes[0].prefabGame);
  ASSERT_TRUE(made) << made.error();
  // The rider is taken from a separate copy, and DisableComponents is called on it directly; the
  // bike on the pivot is not involved. The missing rider must not end the method early, so the
  // controller, the bodies and the extras are checked as well.
  engine.DestroyImmediate((*made)->Find("PlayerZel"));
  zel::LogCapture logged;
  g->DisableComponents(*made);
  EXPECT_TRUE(logged.Contains("Boneco não encontrado"));
  EXPECT_FALSE((*made)->GetComponent<Zelvarra::ZelController>()->enabled());
  for (auto* rb : (*made)->GetComponentsInChildren<zel::RigidBody>(true)) EXPECT_TRUE(rb->IsKinematic());
  EXPECT_FALSE((*made)->Find("Extras")->ActiveSelf());
}

// Stores a name before the components exist and then runs one frame, so that they start and the
// placeholder can take the stored name.
class PlayerNameTest : public EngineTest {
 protected:
  void SetUp() override {
    Zelvarra::RegisterGameTypes();
    engine.GetSystem<zel::Settings>().Use(std::make_unique<zel::MemorySettingsStore>());
    engine.GetSystem<zel::Settings>().store().SetString(Keys::kPlayerName, "Rita");
    zel::Node* n = engine.CreateNode("Name");
    save = n->AddComponent<Zelvarra::Salvamento>();
    name = n->AddComponent<Zelvarra::PlayerName>();
    name->save = save;
    name->labelName = n->AddComponent<zel::UiInputField>();
    name->placeholder = engine.CreateNode("Placeholder", n)->AddComponent<zel::UiText>();
    engine.Frame(1.0f / 60);
  }
  std::string StoredName() { return engine.GetSystem<zel::Settings>().store().GetString(Keys::kPlayerName); }
  Zelvarra::Salvamento* save = nullptr;
  Zelvarra::PlayerName* name = nullptr;
};

TEST_F(PlayerNameTest, ShowsTheNameAndStoresOnlyNamesOfTwoToTwelveCharacters) {
  EXPECT_EQ(name->placeholder->text, "Rita");
  struct Case {
    const char* input;
    const char* stored;  // after the edit
  } cases[] = {
      {"", "Rita"},                                  // empty: ignored
      {"a", "Rita"},                                 // one character: ignored
      {"      ", "Rita"},                            // blanks only: ignored
      {"  b  ", "Rita"},                             // one character once trimmed
      {"Jo", "Jo"},                                  // two characters
      {"  Ana Paula  ", "Ana Paula"},                // trimmed at both ends, inner blank kept
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKL"},      // 20 characters: the first 12
      {"ÁÉÍÓÚÇÃÕÂÊÔÀ€€", "ÁÉÍÓÚÇÃÕÂÊÔÀ"},            // cut by characters, not bytes
      {"Carlos      Eduardo", "Carlos"},             // no blank left at the end of a cut
  };
  // The cases share one stored name and run in order. The ignored inputs stand first, while "Rita"
  // is still stored; placed after "Jo" they would have to expect "Jo". In the accented case the
  // twelve kept letters take two bytes each, so a cut at twelve bytes would keep only six. In the
  // last case the first twelve characters are "Carlos" and six blanks, which are trimmed once more
  // after the cut.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // Filled without notifying, so the SelectName call below is the only edit that the component
    // handles.
    name->labelName->SetTextWithoutNotify(c.input);
    name->SelectName(c.input);
    EXPECT_EQ(StoredName(), c.stored);
    EXPECT_EQ(save->playername, c.stored);
    EXPECT_EQ(name->placeholder->text, c.stored);
    // A taken name clears the field; an ignored one leaves what was typed.
    if (std::string(c.stored) == "Rita") continue;
    EXPECT_EQ(name->labelName->text, "");
  }
}

}  // namespace
}  // namespace zeltest
