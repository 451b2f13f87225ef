/*
 * Runs the menu's showroom: it keeps one index into the bike list, builds that bike on the pivot
 * and compares the index with the stored one to decide whether the select control shows. Browsing
 * changes the index first, then rebuilds the model, the texts, the control and the lock from it.
 * Choosing an advert bike hands over to the advert service, whose answer comes back as a reward
 * code. Panels are nodes switched on and off, and several decisions read that visibility back, so
 * the order of showing and asking matters.
 */
#include "Scripts/Garage/Garage.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Scripts/DesafioTwin/DesafioTwin.h"
#include "Scripts/Garage/BikeSpawn.h"
#include "Scripts/SaveGame/SettingKeys.h"
#include "Scripts/ZelADs/ZelADs.h"
#include "Scripts/Zelvarra/Bike/ZelBikeSound.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"
#include "platform/input/Input.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/UiActions.h"
#include "platform/ui/UiSystem.h"

namespace Zelvarra {

namespace {

zel::SettingsStore& Store(zel::Engine& e) { return e.GetSystem<zel::Settings>().store(); }

}  // namespace

void Garage::CheckFields(zel::FieldReader& r) const {
  r.AtLeast("turnSpeed", turnSpeed, 0.0f);
  r.Positive("adLoadTimeout", adLoadTimeout);
}

void Garage::RegisterActions() {
  using zel::UiActions;
  using zel::UiCallArgs;
  UiActions::Register<Garage>("Garage", "MostrarProxima", [](Garage& g, const UiCallArgs&) { g.MostrarProxima(); });
  UiActions::Register<Garage>("Garage", "MostrarAnterior", [](Garage& g, const UiCallArgs&) { g.MostrarAnterior(); });
  UiActions::Register<Garage>("Garage", "MostrarMotoAtual", [](Garage& g, const UiCallArgs&) { g.MostrarMotoAtual(); });
  UiActions::Register<Garage>("Garage", "Selecionar", [](Garage& g, const UiCallArgs&) { g.Selecionar(); });
  UiActions::Register<Garage>("Garage", "SelectBike", [](Garage& g, const UiCallArgs&) { g.SelectBike(); });
  UiActions::Register<Garage>("Garage", "ChooseShown", [](Garage& g, const UiCallArgs&) { g.ChooseShown(); });
  UiActions::Register<Garage>("Garage", "ShowChallengeHint",
                              [](Garage& g, const UiCallArgs&) { g.ShowChallengeHint(); });
  UiActions::Register<Garage>("Garage", "OpenSelection", [](Garage& g, const UiCallArgs&) { g.OpenSelection(); });
  UiActions::Register<Garage>("Garage", "LeaveSelection", [](Garage& g, const UiCallArgs&) { g.LeaveSelection(); });
  UiActions::Register<Garage>("Garage", "BackToSelection", [](Garage& g, const UiCallArgs&) { g.BackToSelection(); });
  UiActions::Register<Garage>("Garage", "BackToMenu", [](Garage& g, const UiCallArgs&) { g.BackToMenu(); });
  UiActions::Register<Garage>("Garage", "CloseOffline", [](Garage& g, const UiCallArgs&) { g.CloseOffline(); });
}

void Garage::Show(zel::Node* n, bool on) {
  if (n) n->SetActive(on);
}

bool Garage::Shown(const zel::Node* n) { return n && n->ActiveSelf(); }

int Garage::BikeCount() const { return garage ? static_cast<int>(garage->bikes.size()) : 0; }

// In C++ the remainder keeps the sign of the dividend, so a step back from 0 in a list of 12 gives
// -1, which the last line lifts to 11; a step on from 11 gives 0. An empty list gives 0 instead of
// dividing by zero.
int Garage::Wrapped(int index, int step, int count) {
  if (count <= 0) return 0;
  const int i = (index + step) % count;
  return i < 0 ? i + count : i;
}

void Garage::OnStart() { StartRoutine(StartAfterWait()); }

zel::Routine Garage::StartAfterWait() {
  co_await zel::Wait(0.1f);
  DelayStart();
}

void Garage::DelayStart() {
  xc = 0;
  currentBike = 0;
  if (BikeCount() == 0) {
    zel::Log::Error("Garagem sem lista de motos");
    return;
  }
  if (zel::Node* bike = MakeShowroomBike(0)) bikeInstance = bike;
  SelectBike();
  ShowSelect(false);
  // The flag keeps a second start from adding the listener twice, and `this` is the owner key by
  // which OnDestroy removes it.
  if (ZelADs::Instance && !listening_) {
    ZelADs::Instance->onReward.Add([this](int code) { ProcessReward(code); }, this);
    listening_ = true;
  }
  painter = node()->GetComponent<BikePainter>();
  ShowInfo();
}

// The listener captured `this`, so it has to go before the garage does; the service may already be
// gone by then.
void Garage::OnDestroy() {
  if (listening_ && ZelADs::Instance) ZelADs::Instance->onReward.RemoveOwner(this);
  listening_ = false;
}

// The index is not checked here: callers pass 0 for a filled list, or a currentBike already
// wrapped or range-checked.
zel::Node* Garage::MakeShowroomBike(int index) {
  const Bike& entry = garage->bikes[static_cast<size_t>(index)];
  auto made = SpawnBike(engine(), entry.prefabGame, BikeSpawnOptions{.local = false, .startRider = false});
  if (!made) {
    zel::Log::Error("Moto " + std::to_string(index) + " não criada na garagem: " + made.error());
    return nullptr;
  }
  if (auto* rb = made->node->GetComponent<zel::RigidBody>()) rb->SetKinematic(true);
  DisableComponents(made->node);
  return made->node;
}

void Garage::DisableComponents(zel::Node* bike) {
  if (!bike) return;
  if (auto* moto = bike->GetComponent<ZelController>()) moto->SetEnabled(false);
  if (auto* sound = bike->GetComponent<ZelBikeSound>()) sound->SetEnabled(false);
  // Under the pivot, so that it turns with it.
  if (bikePivot) {
    bike->SetParent(bikePivot, true);
    bike->SetPositionAndRotation(bikePivot->Position(), bikePivot->Rotation());
  }
  // Bodies on inactive nodes are included, so that physics does not pull parts of the model away
  // from the pivot.
  for (zel::RigidBody* rb : bike->GetComponentsInChildren<zel::RigidBody>(true)) rb->SetKinematic(true);
  if (zel::Node* rider = bike->Find("PlayerZel"))
    rider->SetActive(false);
  else
    zel::Log::Info("Boneco não encontrado");
  if (zel::Node* extras = bike->Find("Extras")) extras->SetActive(false);
}

void Garage::Swap() {
  zel::Node* old = bikeInstance.get();
  if (!old) return;
  engine().Destroy(old);
  bikeInstance = MakeShowroomBike(currentBike);
  // The new bike registers with the painter when it starts, which refreshes the swatches again.
  if (BikePainter* p = painter.get()) p->PreviewColor();
  // Comes after the new instance is in place, because the figures are read from it.
  ShowInfo();
}

void Garage::Browse(int step) {
  if (BikeCount() == 0) return;
  currentBike = Wrapped(currentBike, step, BikeCount());
  Swap();
  RefreshSelect();
  CheckTwinChallenge();
}

void Garage::MostrarProxima() { Browse(1); }
void Garage::MostrarAnterior() { Browse(-1); }

void Garage::MostrarMotoAtual() {
  const int stored = GetBikeIndex();
  if (stored == currentBike) return;
  // An edited store may hold anything: the list decides what can be shown.
  if (stored < 0 || stored >= BikeCount()) {
    zel::Log::Warning("bikeindex salvo fora da lista: " + std::to_string(stored));
    return;
  }
  currentBike = stored;
  Swap();
}

void Garage::RefreshSelect() { ShowSelect(currentBike != GetBikeIndex()); }

// The focus is settled after the switch, because it depends on whether the select control is live
// now.
void Garage::ShowSelect(bool on) {
  Show(selectButton, on);
  FocusFirstAction(false);
}

void Garage::FocusFirstAction(bool always) {
  if (!selectionKeys || !Shown(bikeSelectionPanel)) return;
  auto* select = selectButton ? selectButton->GetComponent<zel::UiSelectable>() : nullptr;
  zel::UiSelectable* now = selectionKeys->focused();
  const bool onFirst = !now || !now->IsLive() || now == select || now == browseButton;
  if (!always && !onFirst) return;
  zel::UiSelectable* want = select && select->IsLive() ? select : browseButton;
  if (want) selectionKeys->Focus(want);
}

// Stores whatever is shown without asking about lock or advert; ChooseShown and Selecionar settle
// that before they call it.
void Garage::SelectBike() {
  zel::SettingsStore& store = Store(engine());
  store.SetInt(SettingKeys::kBikeIndex, currentBike);
  store.Flush();
}

int Garage::GetBikeIndex() const { return Store(engine()).GetInt(SettingKeys::kBikeIndex, 0); }

void Garage::CheckTwinChallenge() {
  DesafioTwin* challenge = DesafioTwin::instance;
  // A state of 0 is taken as not loaded yet, so the saved challenge is read before the state is
  // compared below.
  if (challenge && challenge->obd == 0) challenge->LoadData(DesafioTwin::FILE_NAME, DesafioTwin::DATA_INDEX);
  if (currentBike != kRewardBike) {
    Show(lockButton, false);
    Show(tutorialDesafio, false);
    return;
  }
  if (!challenge) {
    zel::Log::Warning("DesafioTwin não encontrado: cadeado inalterado");
    return;
  }
  if (challenge->obd == DesafioTwin::kLocked) Show(lockButton, true);
  if (challenge->obd == DesafioTwin::kCompleted) Show(lockButton, false);
}

// Does nothing for a bike without the advert mark. Offline the choice is paid with tickets, with
// an advert blocker it ends on a panel and then the menu, and otherwise it waits for ProcessReward
// unless a reward was already credited in this visit.
void Garage::Selecionar() {
  if (currentBike < 0 || currentBike >= BikeCount() || !garage->bikes[static_cast<size_t>(currentBike)].mostrarAd)
    return;
  ZelADs* ads = ZelADs::Instance;
  if (!ads) {
    zel::Log::Error("ZelADs não encontrado: moto não escolhida");
    return;
  }
  zel::SettingsStore& store = Store(engine());
  if (ads->internetoff) {
    const int offline = store.GetInt(SettingKeys::kOffline, 0);
    offcount = store.GetInt(SettingKeys::kOffTicket, kTickets);
    // The seed stored below marks the ticket as taken, so a later choice under the same seed skips
    // this branch.
    if (offline != ads->offlineseed) {
      // The first offline choice of this launch takes a ticket.
      zel::Log::Info("offline tickets=" + std::to_string(offcount));
      ShowSelect(false);
      if (offcount >= 1)
        SelectBike();
      else
        ShowOffline();
      // The count was tested before this step: a stored 3 allows the choice and leaves 2, a stored
      // 1 still allows it and leaves 0, and a stored 0 shows the offline panel and stays 0 through
      // the clamp.
      offcount = std::clamp(offcount - 1, 0, kTickets);
      store.SetInt(SettingKeys::kOffTicket, offcount);
      store.SetInt(SettingKeys::kOffline, ads->offlineseed);
      store.Flush();
      return;
    }
    ShowSelect(false);
    if (offcount >= 1) SelectBike();
    return;
  }
  if (ads->UsaAdBlock()) {
    Show(bikeSelectionPanel, false);
    Show(adBlockerPanel, true);
    StopRoutine(blocked_);
    blocked_ = StartRoutine(BlockedThenMenu());
    return;
  }
  ShowSelect(false);
  // The loading panel and its timeout are up before the request, so even an answer given at once
  // finds them to close.
  ShowAdLoading();
  if (xc == 0) {
    ads->LoadRewardedAd();
  } else {
    BackToSelection();
    SelectBike();
  }
}

zel::Routine Garage::BlockedThenMenu() {
  co_await zel::Wait(kBlockedSeconds);
  // Cleared first, because BackToMenu stops the routine in blocked_, which would be this one.
  blocked_ = 0;
  BackToMenu();
}

// Codes 2 and 3 credit the shown bike, 0 and 1 only change panels, and other codes are ignored.
// The bike stored is currentBike at the moment the code arrives.
void Garage::ProcessReward(int code) {
  auto refill = [this] {
    zel::SettingsStore& store = Store(engine());
    store.SetInt(SettingKeys::kOffTicket, kTickets);
    store.Flush();
  };
  auto earned = [&] {
    SelectBike();
    // From here on Selecionar skips the advert until DelayStart resets this.
    xc = 1;
    refill();
    // The shown bike is the stored one now.
    ShowSelect(false);
  };
  switch (code) {
    case 0:
      Show(adLoadPanel, false);
      break;
    case 1:
      BackToSelection();
      break;
    case 2:
      earned();
      break;
    case 3:
      zel::Log::Info("Limite de tempo atingido, liberando moto!");
      SelectBike();
      Show(adLoadPanel, false);
      BackToSelection();
      refill();
      earned();
      break;
    default:
      break;
  }
}

void Garage::ShowAdLoading() {
  Show(adLoadPanel, true);
  Show(bikeSelectionPanel, false);
  // A timeout left from an earlier request would cut this one short.
  StopRoutine(adTimeout_);
  adTimeout_ = StartRoutine(AdLoadTimeOut());
}

zel::Routine Garage::AdLoadTimeOut() {
  co_await zel::Wait(adLoadTimeout);
  // Cleared before BackToSelection, which would otherwise stop the very routine that is calling
  // it.
  adTimeout_ = 0;
  // The advert service said nothing: the player is not left on the loading panel.
  if (Shown(adLoadPanel)) {
    zel::Log::Warning("Anúncio sem resposta: voltando à garagem");
    BackToSelection();
  }
}

void Garage::ShowOffline() {
  Show(bikeSelectionPanel, false);
  Show(offlinePanel, true);
}

// Ends the wait for an advert as well as the loading panel. The selection panel is shown before
// the focus is set, since FocusFirstAction returns at once while that panel is hidden.
void Garage::BackToSelection() {
  StopRoutine(adTimeout_);
  adTimeout_ = 0;
  if (Shown(adLoadPanel)) Show(adLoadPanel, false);
  Show(bikeSelectionPanel, true);
  FocusFirstAction(true);
}

// Serves both the countdown and a bound action. Stopping the countdown keeps it from firing again
// later, and the main menu is shown only if the blocker panel was up.
void Garage::BackToMenu() {
  StopRoutine(blocked_);
  blocked_ = 0;
  if (Shown(adBlockerPanel)) {
    Show(adBlockerPanel, false);
    Show(mainMenuPanel, true);
  }
  MostrarMotoAtual();
}

void Garage::ChooseShown() {
  if (BikeCount() == 0) return;
  // The lock is judged by its control's visibility, which CheckTwinChallenge sets; Browse and
  // OpenSelection call it after the shown bike changes.
  if (Shown(lockButton)) {
    ShowChallengeHint();
    return;
  }
  if (garage->bikes[static_cast<size_t>(currentBike)].mostrarAd) {
    Selecionar();
    return;
  }
  SelectBike();
  ShowSelect(false);
}

void Garage::ShowChallengeHint() { Show(tutorialDesafio, true); }

void Garage::OpenSelection() {
  Show(mainMenuPanel, false);
  // Shown before the calls below, because the focus is only set while this panel is on.
  Show(bikeSelectionPanel, true);
  openedFrame_ = time().frameCount;
  MostrarMotoAtual();
  RefreshSelect();
  CheckTwinChallenge();
  // The navigator opens on the select control, hidden while the stored bike is shown.
  FocusFirstAction(true);
}

void Garage::LeaveSelection() {
  Show(bikeSelectionPanel, false);
  Show(tutorialDesafio, false);
  Show(mainMenuPanel, true);
  MostrarMotoAtual();
}

void Garage::CloseOffline() {
  Show(offlinePanel, false);
  Show(bikeSelectionPanel, true);
  FocusFirstAction(true);
}

void Garage::OnUpdate() {
  // Degrees per second times seconds: at 20 and a 0.02 s frame the pivot turns 0.4 degrees, a full
  // turn in 18 s.
  if (bikePivot && turnSpeed > 0) bikePivot->Rotate({0, turnSpeed * time().deltaTime, 0}, false);
  // Left and Right browse while the selection screen has the keys (not in the frame it opened).
  if (!Shown(bikeSelectionPanel) || time().frameCount == openedFrame_) return;
  if (selectionKeys && !selectionKeys->HasKeys()) return;
  if (engine().GetSystem<zel::UiSystem>().focusedField()) return;
  const zel::Input& in = engine().GetSystem<zel::Input>();
  const zel::Gamepad* pad = in.FirstGamepad();
  auto pressed = [&](zel::Key k, zel::GamepadButton b) { return in.GetKeyDown(k) || (pad && pad->Down(b)); };
  if (pressed(zel::Key::Left, zel::GamepadButton::DpadLeft))
    MostrarAnterior();
  else if (pressed(zel::Key::Right, zel::GamepadButton::DpadRight))
    MostrarProxima();
}

void Garage::ShowInfo() {
  if (BikeCount() == 0) return;
  const Bike& entry = garage->bikes[static_cast<size_t>(currentBike)];
  const bool pt = engine().GetSystem<zel::Device>().SystemLanguageIsPortuguese();
  if (bikeName) bikeName->text = entry.nomeMoto;
  if (bikeClass) bikeClass->text = pt ? entry.engineClassPt : entry.engineClassEn;
  if (bikeCount) bikeCount->text = std::to_string(currentBike + 1) + " / " + std::to_string(BikeCount());
  Show(adMark, entry.mostrarAd);
  if (!bikeFigures) return;
  // The figures come from the bike's own tuning, so they can never disagree with the ride.
  zel::Node* bike = bikeInstance.get();
  const ZelController* moto = bike ? bike->GetComponent<ZelController>() : nullptr;
  if (!moto) {
    // Emptied so that the previous bike's figures do not stay beside the new name.
    bikeFigures->text = "";
    return;
  }
  // Frame and wheels together, as the ride's physics carries them (not the rider's ragdoll).
  float mass = 0.0f;
  // A missing wheel node or body adds nothing: a frame of 100 kg with two wheels of 10 kg shows
  // 120 kg, with one wheel 110 kg.
  for (const zel::Node* part : {bike, moto->tfw, moto->trw})
    if (const auto* rb = part ? part->GetComponent<zel::RigidBody>() : nullptr) mass += rb->mass;
  char buf[160];
  if (pt)
    std::snprintf(buf, sizeof buf, "Velocidade máxima  %.0f km/h\nMarchas  %d\nPeso  %.0f kg", moto->maxspeed,
                  moto->gearcount, mass);
  else
    std::snprintf(buf, sizeof buf, "Top speed  %.0f km/h\nGears  %d\nWeight  %.0f kg", moto->maxspeed, moto->gearcount,
                  mass);
  bikeFigures->text = buf;
}

}  // namespace Zelvarra
