#pragma once
// The fall screen of the ride: hides the touch controls when the local bike crashes, shows the
// screen with the heart count once the bike lies still, and puts the bike back on a respawn
// point for one heart. With no hearts left only a rewarded refill (8 hearts) lets it ride on.
#include "platform/core/Behaviour.h"
#include "platform/core/Weak.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiText.h"

namespace Zelvarra {

class ZelController;

class FallManager : public zel::Behaviour {
 public:
  /// The single fall manager of the ride scene, or null.
  inline static FallManager* Instance = nullptr;
  /// Hearts at the start of a ride and after a granted refill.
  static constexpr int kHearts = 8;
  /// Opacity the controls come back at while the options have no stored value.
  static constexpr float kDefaultOpacity = 0.3f;

  /// The fall screen (heart count and buttons); hidden until a bike lies still.
  zel::Node* fallUI = nullptr;
  /// The group holding every touch control.
  zel::UiGroup* controlsUI = nullptr;
  /// Shows the heart count.
  zel::UiText* count = nullptr;
  /// Hearts left, 0..8.
  int fallcount = kHearts;
  /// The fall screen's buttons: reset near the bike, restart at the map's start, refill.
  zel::UiButton* resetButton = nullptr;
  zel::UiButton* restartButton = nullptr;
  zel::UiButton* refillButton = nullptr;
  /// Shown instead of reset and restart when no heart is left: a fresh ride from the map's start.
  zel::UiButton* restartRideButton = nullptr;
  ZEL_FIELDS(fallUI, controlsUI, count, fallcount, resetButton, restartButton, refillButton, restartRideButton)

  /// The local player's bike; null until one is spawned.
  zel::Weak<ZelController> player_bike;
  /// The last local bike whose crash hid the controls, and whose fall screen was shown.
  zel::Weak<ZelController> controlsDisabledFor;
  zel::Weak<ZelController> fallScreenFor;

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

  /// A spawned bike: kept only when it is the local player's.
  void SetBike(ZelController* bike);
  /// The local bike crashed: inputs cleared, controls hidden and out of reach of touches.
  void DisableControls(ZelController* bike);
  /// The crashed local bike came to rest (or its time ran out): the fall screen shows.
  void ShowFallScreen(ZelController* bike);
  /// Back at the respawn point nearest to where the bike lies, for one heart.
  void ResetBike();
  /// Back at the map's start, for one heart.
  void RestartBike();
  /// Fall screen hidden, controls back at the stored opacity, one heart used.
  void RestoreControls();
  /// Asks the rewarded-advert service for a refill; with no service, or adverts blocked or no
  /// network, the fall screen comes straight back.
  void GetFiveHearts();
  /// The way out with no hearts left: the ride starts again at the map's start with a full count.
  /// The refill and the way back to the menu sit beside it on the same screen once the game has them.
  void RestartRide();
  /// Outcome of a rewarded advert: 2 (earned) and 3 (granted without an advert) refill the hearts.
  void OnReward(int outcome);

  /// True while a reset or restart may use a heart.
  bool HasHearts() const { return fallcount >= 1 && fallcount <= 9; }

 private:
  bool IsLocal(const ZelController* bike) const;
  void ShowCount();
  /// Reset and restart while hearts are left, the ride's restart when none are.
  void ShowButtonsForHearts();
  void HideFallScreenShowControls();
};

}  // namespace Zelvarra
