/*
 * Runs the loading screen as one coroutine started in OnStart. It loads the ride scene and then
 * the map additively, starts the server component found in the ride scene, and unloads its own
 * scene last. The coroutine only writes percentage, which OnLateUpdate copies to the bar. A scene
 * that fails to load ends the routine through Fail.
 */
#include "Scripts/UI/GameLoading.h"

#include "Scripts/Multiplayer/New/LocalServer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"

namespace Zelvarra {

void GameLoading::OnStart() {
  portuguese_ = engine().GetSystem<zel::Device>().SystemLanguageIsPortuguese();
  StartRoutine(Loading());
}

void GameLoading::OnLateUpdate() {
  if (loadUI) loadUI->fillAmount = zel::Clamp01(percentage);
}

// The override wins; otherwise currentMap 1 gives "MAP1", and without game data the name is
// "MAP0".
std::string GameLoading::MapScene() const {
  if (!mapSceneOverride.empty()) return mapSceneOverride;
  return "MAP" + std::to_string(gameData ? gameData->currentMap : 0);
}

void GameLoading::SetStatus(const StatusText& t) {
  if (status) status->text = portuguese_ ? t.pt : t.en;
}

// Sets finished as well, so a non-empty failure is what tells this ending from success.
void GameLoading::Fail(const std::string& why) {
  // Stuck on a loading screen is worse than the menu: say why and go back.
  failure = why;
  finished = true;
  zel::Log::Error("Falha ao carregar a corrida: " + why);
  auto& scenes = engine().scenes();
  if (scenes.BuildIndexOf("MENU") >= 0) scenes.LoadScene("MENU");
}

zel::Routine GameLoading::Loading() {
  auto& scenes = engine().scenes();
  SetStatus(kCarregando);
  percentage = 0.05f;
  co_await wait01;

  SetStatus(kInicializando);
  auto game = scenes.LoadSceneAsync("GAME", zel::LoadMode::Additive);
  while (!game->isDone) {
    // This stage covers 0.05 to 0.25: half loaded shows 0.15.
    percentage = 0.05f + 0.2f * game->progress;
    co_await zel::NextFrame();
  }
  if (!game->scene) co_return Fail("GAME: " + game->error);
  const auto roots = game->scene->RootNodes();
  // Only the first root node is searched, so the server component has to sit on that object.
  LocalServer* server = roots.empty() ? nullptr : roots.front()->GetComponent<LocalServer>();
  if (!server) zel::Log::Error("LocalServer não encontrado no primeiro objeto da cena GAME");
  // Held weakly because the routine waits over many frames before using it again.
  zel::Weak<LocalServer> serverRef = server;
  scenes.SetActiveScene(game->scene);
  co_await wait01;

  SetStatus(kCarregandoMapa);
  percentage = 0.25f;
  const std::string mapName = MapScene();
  auto map = scenes.LoadSceneAsync(mapName, zel::LoadMode::Additive);
  while (!map->isDone) {
    // The map covers 0.25 to 0.95: half loaded shows 0.6.
    percentage = 0.25f + 0.7f * map->progress;
    co_await zel::NextFrame();
  }
  zel::Scene* mapScene = scenes.GetScene(mapName);
  if (!map->scene || !mapScene) co_return Fail(mapName + ": " + map->error);
  co_await wait01;

  SetStatus(kCarregandoMoto);
  if (LocalServer* s = serverRef.get()) {
    // Both overrides must be applied before StartMP; a negative index leaves the server's own bike
    // choice alone.
    if (bikeOverride >= 0) s->bikeOverride = bikeOverride;
    if (configureServer) configureServer(*s);
    s->StartMP();
  }
  co_await wait01;

  finished = true;
  scenes.SetActiveScene(mapScene);
  scenes.UnloadSceneAsync(node()->scene()->name());
}

}  // namespace Zelvarra
