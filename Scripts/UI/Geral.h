#pragma once
// The menu's operations (bound to its buttons in the scene data) and the settings every scene
// that holds one applies before its first frame: the screen stays awake, the frame rate, shadow
// resolution and master volume follow the scene's frame-rate class (90: the ride, with sound;
// 60: a silent menu).
#include <string>

#include "Scripts/GameData/GameData.h"
#include "platform/core/Behaviour.h"

namespace Zelvarra {

enum class FPS { FPS60 = 60, FPS90 = 90 };

class Geral : public zel::Behaviour {
 public:
  /// Links opened in the system viewer: a web page, or a file under the game's own folders
  /// (a path relative to the game's folder, such as "docs/privacy.html").
  std::string urlprivacy;
  std::string urlTemplateCapacete;
  std::string urlTemplateCamisa;
  std::string urlTutorial;
  /// Frame-rate class of the scene, 60 or 90.
  FPS fpsCena = FPS::FPS60;
  GameData* gameData = nullptr;
  ZEL_FIELDS(urlprivacy, urlTemplateCapacete, urlTemplateCamisa, urlTutorial, fpsCena, gameData)

  void OnStart() override;

  /// Logs the map change; sets GameData.currentMap.
  void SelectMap(int selection);
  void TemplateCamisa();
  void TemplateCapacete();
  void IrParaTutorial();
  void Policy();
  /// Stores "resetbike" = false, then loads `nomeCena` replacing every loaded scene (at the end
  /// of the frame). An unknown scene leaves the current one in place.
  void IrParaCena(const std::string& nomeCena);
  void Sair();

  /// Registers the menu's actions for authored bindings.
  static void RegisterActions();

 private:
  void Open(const std::string& link);
};

}  // namespace Zelvarra
