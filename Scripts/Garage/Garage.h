#pragma once
// The showroom of the menu: one bike of the list at a time on the pivot, browsed forwards and
// back; the chosen one is stored as "bikeindex" for the ride. Advert bikes are chosen through a
// rewarded advert (offline: one of three tickets a launch); bike 10 stays locked until the twin
// challenge is done. Entering the garage stores bike 0.
#include <string>

#include "Scripts/Garage/Base/GarageData.h"
#include "Scripts/PaintNSpray/BikePainter.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Routine.h"
#include "platform/core/Weak.h"
#include "platform/ui/UiNavigation.h"
#include "platform/ui/UiSelectable.h"
#include "platform/ui/UiText.h"

namespace zel {
class FieldReader;
}

namespace Zelvarra {

class Garage : public zel::Behaviour {
 public:
  /// The bike the twin challenge unlocks.
  static constexpr int kRewardBike = 10;
  /// Offline tickets while "offticket" was never stored, and after every reward.
  static constexpr int kTickets = 3;
  /// How long the adverts-blocked panel shows before the main menu returns, s.
  static constexpr float kBlockedSeconds = 4.0f;

  /// Where the showroom bike stands (position and rotation); it turns slowly.
  zel::Node* bikePivot = nullptr;
  /// The bike list.
  GarageData* garage = nullptr;
  /// The showroom bike now shown, or none.
  zel::Weak<zel::Node> bikeInstance;
  /// Index of the bike now shown.
  int currentBike = 0;
  /// The painter on the garage's own node (set when the garage starts).
  zel::Weak<BikePainter> painter;
  zel::Node* bikeSelectionPanel = nullptr;
  zel::Node* mainMenuPanel = nullptr;
  zel::Node* adLoadPanel = nullptr;
  zel::Node* adBlockerPanel = nullptr;
  zel::Node* offlinePanel = nullptr;
  /// Shown only while the shown bike differs from the stored one.
  zel::Node* selectButton = nullptr;
  /// Shown over the select control while the reward bike is locked.
  zel::Node* lockButton = nullptr;
  /// The challenge hint; the lock's press shows it, the garage hides it on any other bike.
  zel::Node* tutorialDesafio = nullptr;
  /// 1 once an advert reward (or its substitute) was credited during this visit, else 0.
  int xc = 0;
  /// Working copy of the offline ticket count.
  int offcount = 0;

  /// The shown bike's name, its figures from its tuning, and its engine class.
  zel::UiText* bikeName = nullptr;
  zel::UiText* bikeFigures = nullptr;
  zel::UiText* bikeClass = nullptr;
  /// Position in the list ("4 / 12").
  zel::UiText* bikeCount = nullptr;
  /// The advert mark, shown on advert bikes.
  zel::Node* adMark = nullptr;
  /// The selection screen's navigator: while it has the keys, Left and Right browse.
  zel::UiNavigation* selectionKeys = nullptr;
  /// The browse control that holds the focus while the select control is hidden.
  zel::UiSelectable* browseButton = nullptr;
  /// Turn of the pivot, degrees per second.
  float turnSpeed = 20.0f;
  /// The advert loading panel gives up after this long without word from the advert service, s.
  float adLoadTimeout = 20.0f;
  ZEL_FIELDS(bikePivot, garage, currentBike, bikeSelectionPanel, mainMenuPanel, adLoadPanel, adBlockerPanel,
             offlinePanel, selectButton, lockButton, tutorialDesafio, bikeName, bikeFigures, bikeClass, bikeCount,
             adMark, selectionKeys, browseButton, turnSpeed, adLoadTimeout)
  void CheckFields(zel::FieldReader& r) const;

  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

  /// The garage's start, 0.1 s after its object starts: bike 0 shown and stored, select hidden,
  /// the reward listener added, the painter found.
  void DelayStart();
  /// A full game bike turned into a still showroom model on the pivot.
  void DisableComponents(zel::Node* bike);
  void MostrarProxima();
  void MostrarAnterior();
  /// Shows the stored bike again (select control and lock untouched).
  void MostrarMotoAtual();
  /// Chooses the shown bike through the advert path (advert bikes only).
  void Selecionar();
  /// Stores the shown bike; flush.
  void SelectBike();
  /// The stored bike, default 0.
  int GetBikeIndex() const;
  void CheckTwinChallenge();
  /// The advert service's reward codes.
  void ProcessReward(int code);

  void ShowAdLoading();
  void ShowOffline();
  void BackToSelection();
  void BackToMenu();

  /// The select control: the advert path for advert bikes, else stored at once; while the lock
  /// is shown (a key press reaches the control under it) only the challenge hint.
  void ChooseShown();
  /// The lock's press: the challenge hint.
  void ShowChallengeHint();
  /// The main menu's way in and the selection screen's way out (the stored bike comes back).
  void OpenSelection();
  void LeaveSelection();
  /// The offline panel's way back to the selection screen.
  void CloseOffline();

  /// The bike the list entry `index` would show after a step of `step` (wraps both ways).
  static int Wrapped(int index, int step, int count);
  /// Registers the garage's actions for authored bindings.
  static void RegisterActions();

 private:
  int BikeCount() const;
  /// Replaces the showroom bike by the one of currentBike (nothing while none is shown).
  void Swap();
  zel::Node* MakeShowroomBike(int index);
  void Browse(int step);
  void RefreshSelect();
  void ShowSelect(bool on);
  /// Puts the focus on the player's first action: the select control when it shows, else the
  /// browse control. Unless `always`, only when the focus is on one of them or on nothing live,
  /// so a control the player moved to keeps it.
  void FocusFirstAction(bool always);
  void ShowInfo();
  static void Show(zel::Node* n, bool on);
  static bool Shown(const zel::Node* n);
  zel::Routine StartAfterWait();
  zel::Routine AdLoadTimeOut();
  zel::Routine BlockedThenMenu();
  zel::RoutineId adTimeout_ = 0;
  zel::RoutineId blocked_ = 0;
  bool listening_ = false;
  long openedFrame_ = -1;
};

}  // namespace Zelvarra
