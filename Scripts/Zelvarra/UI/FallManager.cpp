/*
 * Takes the local rider from a crash back to a rideable bike, with fallcount deciding which ways
 * on are offered. DisableControls hides the touch controls, ShowFallScreen brings up the buttons,
 * and a button handler then resets the bike held in player_bike, which SetBike must have filled
 * before. A refill goes out through ZelADs and its answer comes back in OnReward. Bikes that are
 * not the local player's are ignored.
 */
#include "Scripts/Zelvarra/UI/FallManager.h"

#include <algorithm>
#include <string>

#include "Scripts/InputHUB/InputHUB.h"
#include "Scripts/SaveGame/SettingKeys.h"
#include "Scripts/ZelADs/ZelADs.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/device/Settings.h"

namespace Zelvarra {

void FallManager::OnCreate() { Instance = this; }

void FallManager::OnStart() {
  // The handlers are registered with this as their owner, the key OnDestroy removes them by; a
  // button or advert service that outlived the manager would otherwise call into a dead object.
  if (resetButton) resetButton->onClick.Add([this] { ResetBike(); }, this);
  if (restartButton) restartButton->onClick.Add([this] { RestartBike(); }, this);
  if (restartRideButton) restartRideButton->onClick.Add([this] { RestartRide(); }, this);
  if (refillButton) {
    refillButton->onClick.Add([this] { GetFiveHearts(); }, this);
    // Without the advert service nothing could answer a refill.
    refillButton->node()->SetActive(ZelADs::Instance != nullptr);
  }
  if (ZelADs::Instance) ZelADs::Instance->onReward.Add([this](int outcome) { OnReward(outcome); }, this);
}

void FallManager::OnDestroy() {
  for (zel::UiButton* b : {resetButton, restartButton, refillButton, restartRideButton})
    if (b) b->onClick.RemoveOwner(this);
  if (ZelADs::Instance) ZelADs::Instance->onReward.RemoveOwner(this);
  // Cleared only while it still points here, so a manager created later keeps its place.
  if (Instance == this) Instance = nullptr;
}

bool FallManager::IsLocal(const ZelController* bike) const { return bike && bike->localplayer; }

void FallManager::SetBike(ZelController* bike) {
  if (IsLocal(bike)) player_bike = bike;
}

void FallManager::DisableControls(ZelController* bike) {
  if (!IsLocal(bike)) return;
  controlsDisabledFor = bike;
  if (InputHUB::Instance) InputHUB::Instance->ResetInputs();
  if (controlsUI) {
    controlsUI->interactable = false;
    controlsUI->alpha = 0.0f;
  }
}

void FallManager::ShowFallScreen(ZelController* bike) {
  if (!IsLocal(bike)) return;
  fallScreenFor = bike;
  // The buttons are matched to the count before the screen appears: RestoreControls may have spent
  // the last heart since they were last set.
  ShowButtonsForHearts();
  if (fallUI) fallUI->SetActive(true);
  // The physics step stops with the crash and leaves the crash speed on the HUD; the bike lies
  // still now (the dash reads 0 from the screen being up).
  if (bike->gamedata) bike->gamedata->UpdateSpeed(0.0f, bike->currGear);
}

void FallManager::ShowButtonsForHearts() {
  // With no hearts reset and restart would do nothing: a screen of dead buttons and no way on.
  const bool hearts = HasHearts();
  if (resetButton) resetButton->node()->SetActive(hearts);
  if (restartButton) restartButton->node()->SetActive(hearts);
  if (restartRideButton) restartRideButton->node()->SetActive(!hearts);
}

void FallManager::ResetBike() {
  // Hearts are tested before the bike moves, since RestoreControls refuses without one and would
  // leave a respawned bike with its controls hidden.
  if (!HasHearts() || !player_bike) return;
  player_bike->ResetBike(false);
  RestoreControls();
}

void FallManager::RestartBike() {
  if (!HasHearts() || !player_bike) return;
  player_bike->ResetBike(true);
  RestoreControls();
}

void FallManager::RestoreControls() {
  if (!HasHearts()) return;
  HideFallScreenShowControls();
  // The heart is paid after the respawn: a count of 1 becomes 0 here, and the ride goes on until
  // the next fall screen offers RestartRide instead.
  fallcount = std::max(fallcount - 1, 0);
  ShowCount();
}

void FallManager::HideFallScreenShowControls() {
  if (fallUI) fallUI->SetActive(false);
  if (controlsUI) {
    controlsUI->interactable = true;
    controlsUI->alpha = SettingKeys::StoredUiOpacity(engine().GetSystem<zel::Settings>().store());
  }
}

void FallManager::RestartRide() {
  // The reverse of the test in ResetBike: a rider who still has hearts cannot get a full count
  // this way.
  if (HasHearts() || !player_bike) return;
  player_bike->ResetBike(true);
  HideFallScreenShowControls();
  fallcount = kHearts;
  ShowCount();
  ShowButtonsForHearts();
}

void FallManager::GetFiveHearts() {
  if (fallUI) fallUI->SetActive(false);
  ZelADs* ads = ZelADs::Instance;
  if (!ads || ads->simulateDNS || ads->blockingads || ads->internetoff) {
    if (fallUI) fallUI->SetActive(true);
    return;
  }
  // The screen stays hidden from here until OnReward shows it again.
  ads->LoadRewardedAd();
}

void FallManager::OnReward(int outcome) {
  if (fallUI) fallUI->SetActive(true);
  // Other outcomes leave the count and buttons as they were, with the screen already back up.
  if (outcome != 2 && outcome != 3) return;
  if (outcome == 3) zel::Log::Info("Limite de tempo atingido, concedendo recompensa!");
  fallcount = kHearts;
  ShowCount();
  ShowButtonsForHearts();
}

void FallManager::ShowCount() {
  if (count) count->SetText(std::to_string(fallcount));
}

}  // namespace Zelvarra
