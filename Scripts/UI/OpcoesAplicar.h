#pragma once
// The options in the ride: shows the controls of the chosen scheme, switches shadows, keeps the
// controls' opacity, and runs the pause menu (its button, the pause key and Esc open it; the
// ride and the network game go on behind it). The menu offers resume, the options screen, a
// reset onto the nearest respawn point, quit, and back to the menu (bound in the scene data).
#include <vector>

#include "Scripts/GameData/GameData.h"
#include "platform/core/Behaviour.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiSlider.h"

namespace Zelvarra {

class Opcoes;

class OpcoesAplicar : public zel::Behaviour {
 public:
  /// Shadow distance while shadows are on, metres.
  static constexpr float kShadowDistance = 12.0f;

  GameData* dadosGame = nullptr;
  zel::Node* joystick = nullptr;
  /// The arrow-button objects.
  std::vector<zel::Node*> setas;
  zel::Node* wheelieBtn = nullptr;
  zel::Node* pauseMenu = nullptr;
  /// The options screen of the pause menu.
  Opcoes* opcoes = nullptr;
  /// The group of on-screen controls.
  zel::UiGroup* controlsCG = nullptr;
  /// The opacity slider (0..1).
  zel::UiSlider* opacityUI = nullptr;
  /// The ride screen's pause button and the pause menu's buttons (any may be absent).
  zel::UiButton* pauseButton = nullptr;
  zel::UiButton* resumeButton = nullptr;
  zel::UiButton* optionsButton = nullptr;
  zel::UiButton* resetButton = nullptr;
  zel::UiButton* menuButton = nullptr;
  zel::UiButton* quitButton = nullptr;
  /// The pause menu's own panel, hidden while the options screen is up.
  zel::Node* pausePanel = nullptr;
  ZEL_FIELDS(dadosGame, joystick, setas, wheelieBtn, pauseMenu, opcoes, controlsCG, opacityUI, pauseButton,
             resumeButton, optionsButton, resetButton, menuButton, quitButton, pausePanel)

  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

  /// Joystick shown iff scheme 0, arrows iff scheme 1, wheelie button iff scheme is not 0.
  void AlterarControles();
  /// Shadows off (distance 0) while useShadows is set, else on up to kShadowDistance.
  void AlterarSombras();
  void UpdateOptions();
  /// Stores "uiopacity"; flush. Shows on resume (the controls are hidden while paused).
  void SetUIOpacity(float newvalue);
  void PauseGame();
  void ResumeGame();
  bool Paused() const;
  /// Resumes and puts the local bike on the respawn point nearest to it. A crashed bike goes
  /// through the fall screen's reset, which takes a heart.
  void ResetFromPause();
  /// The stored opacity of the controls.
  float StoredOpacity();

 private:
  void ShowOptions();
  void OptionsClosed();
  int pauseListener_ = -1;
};

}  // namespace Zelvarra
