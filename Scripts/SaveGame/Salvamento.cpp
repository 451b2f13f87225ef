/*
 * Moves the player's name and options between the settings store and the objects the game uses.
 * OnCreate reads both; SaveName and SalvarDados write one each and flush. A null dadosGame leaves
 * the name working and skips the options.
 */
#include "Scripts/SaveGame/Salvamento.h"

#include "Scripts/SaveGame/Dados.h"
#include "Scripts/SaveGame/SettingKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Settings.h"

namespace Zelvarra {

void Salvamento::OnCreate() {
  zel::SettingsStore& store = engine().GetSystem<zel::Settings>().store();
  const int n = engine().random.Range(100, 999);
  // After GetString a stored name and the fallback cannot be told apart, so the key is looked up
  // first.
  const bool named = store.HasKey(SettingKeys::kPlayerName);
  playername = store.GetString(SettingKeys::kPlayerName, "player_" + std::to_string(n));
  // Stored at once, so the random number drawn on the first run stays the player's name on later
  // ones.
  if (!named) SaveName();

  if (!dadosGame || !store.HasKey(SettingKeys::kDados)) return;
  auto dados = Dados::FromJson(store.GetString(SettingKeys::kDados));
  // A scheme the game does not have would leave the player without steering controls.
  if (!dados || dados->controleSelecionado < 0 || dados->controleSelecionado > 2) {
    zel::Log::Warning("Dados de opções inválidos: mantendo as opções atuais");
    return;
  }
  dadosGame->currentUIControl = dados->controleSelecionado;
  dadosGame->useShadows = dados->sombra;
}

void Salvamento::SaveName() {
  zel::SettingsStore& store = engine().GetSystem<zel::Settings>().store();
  store.SetString(SettingKeys::kPlayerName, playername);
  store.Flush();
}

void Salvamento::SalvarDados() {
  if (!dadosGame) return;
  zel::SettingsStore& store = engine().GetSystem<zel::Settings>().store();
  Dados d;
  d.controleSelecionado = dadosGame->currentUIControl;
  d.sombra = dadosGame->useShadows;
  store.SetString(SettingKeys::kDados, d.ToJson());
  store.Flush();
  // Raised after the flush, so a listener that reads the store finds the new options there.
  dadosGame->onOptionsChanged.Invoke();
}

}  // namespace Zelvarra
