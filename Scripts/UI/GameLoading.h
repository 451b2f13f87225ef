#pragma once
// The loading routine of the "LOADING" scene: adds the ride scene "GAME" and the chosen map
// beside it, starts the network game (whose local player creates the bike), then removes its
// own scene. The status text follows
// the system language; the bar shows the progress but never fills: the scene goes first.
#include <functional>
#include <string>

#include "Scripts/GameData/GameData.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Routine.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"

namespace zel {
class Scene;
}

namespace Zelvarra {

class LocalServer;

class GameLoading : public zel::Behaviour {
 public:
  /// Fill image of the progress bar.
  zel::UiImage* loadUI = nullptr;
  zel::UiText* status = nullptr;
  /// Progress, 0..1.
  float percentage = 0.0f;
  GameData* gameData = nullptr;
  zel::Wait wait01{0.1f};
  ZEL_FIELDS(loadUI, status, percentage, gameData)

  /// Set by the command line's straight-into-a-ride start (never by the menu): a map scene by
  /// name instead of "MAP" + currentMap, and a bike index instead of the stored choice (-1).
  std::string mapSceneOverride;
  int bikeOverride = -1;
  /// Set by the command line too: how the network game starts (host, join, a private game),
  /// applied to the ride's LocalServer before it starts.
  std::function<void(LocalServer&)> configureServer;

  /// The status texts, Portuguese and English, of the routine's steps.
  struct StatusText {
    const char* pt;
    const char* en;
  };
  static constexpr StatusText kCarregando{"Carregando...", "Loading..."};
  static constexpr StatusText kInicializando{"Inicializando", "Initializing"};
  static constexpr StatusText kCarregandoMapa{"Carregando mapa", "Loading map"};
  static constexpr StatusText kCarregandoMoto{"Carregando moto", "Loading bike"};

  void OnStart() override;
  void OnLateUpdate() override;

  /// The map scene the routine loads.
  std::string MapScene() const;
  /// Raised once the loading routine finished (its scene is being unloaded), or failed.
  bool finished = false;
  std::string failure;

 private:
  zel::Routine Loading();
  void SetStatus(const StatusText& t);
  void Fail(const std::string& why);
  bool portuguese_ = false;
};

}  // namespace Zelvarra
