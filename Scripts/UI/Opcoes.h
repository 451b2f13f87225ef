#pragma once
// The options screen: control-scheme and shadow toggles (bound in the screen's data to
// AlterarControle 0/1/2 and AlterarSombra 0/1), the opacity and vegetation sliders (their owners
// listen to them) and a close button. The same screen serves the pause menu and the main menu.
#include "Scripts/GameData/GameData.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiToggle.h"

namespace Zelvarra {

class Salvamento;

class Opcoes : public zel::Behaviour {
 public:
  GameData* dadosGame = nullptr;
  Salvamento* salvamento = nullptr;
  zel::UiToggle* toggleJoystick = nullptr;
  zel::UiToggle* toggleSetas = nullptr;
  zel::UiToggle* toggleAcelerometro = nullptr;
  zel::UiToggle* toggleSombraOn = nullptr;
  zel::UiToggle* toggleSombraOff = nullptr;
  /// Hides the screen and raises onClosed.
  zel::UiButton* closeButton = nullptr;
  ZEL_FIELDS(dadosGame, salvamento, toggleJoystick, toggleSetas, toggleAcelerometro, toggleSombraOn, toggleSombraOff,
             closeButton)
  /// Raised when the close button hid the screen.
  zel::Event<> onClosed;

  void OnStart() override;
  void OnDestroy() override;

  /// Control scheme `val` (0 joystick, 1 arrows, 2 tilt), saved.
  void AlterarControle(int val);
  /// Shadow option `val` (0 on, else off), saved.
  void AlterarSombra(int val);
  /// Sets the toggles from the record without raising their change events.
  void UpdateUI();
  void Close();

  /// Registers the screen's actions for authored bindings.
  static void RegisterActions();

 private:
  void Save();
};

}  // namespace Zelvarra
