/*
 * Carries out the menu's button actions and applies per-scene device settings. Authored bindings
 * reach the methods through the handlers set up in RegisterActions, while OnStart derives frame
 * rate, shadows and volume from fpsCena. The four link methods all go through Open, and the chosen
 * map is kept in the GameData object.
 */
#include "Scripts/UI/Geral.h"

#include <charconv>

#include "Scripts/SaveGame/SettingKeys.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiActions.h"

namespace Zelvarra {

void Geral::RegisterActions() {
  using zel::UiActions;
  using zel::UiCallArgs;
  UiActions::Register<Geral>("Geral", "SelectMap", [](Geral& g, const UiCallArgs& a) {
    int v = 0;
    const char* end = a.arg.data() + a.arg.size();
    auto [p, ec] = std::from_chars(a.arg.data(), end, v);
    // The whole argument must be a number: "1" passes, while "1a" stops before the end and an
    // empty text fails to parse.
    if (ec != std::errc() || p != end) {
      zel::Log::Error("Argumento de mapa inválido: '" + a.arg + "'");
      return;
    }
    // Bound to the map toggles: a toggle in a group also reports the one switched off.
    if (a.on) g.SelectMap(v);
  });
  UiActions::Register<Geral>("Geral", "TemplateCamisa", [](Geral& g, const UiCallArgs&) { g.TemplateCamisa(); });
  UiActions::Register<Geral>("Geral", "TemplateCapacete", [](Geral& g, const UiCallArgs&) { g.TemplateCapacete(); });
  UiActions::Register<Geral>("Geral", "IrParaTutorial", [](Geral& g, const UiCallArgs&) { g.IrParaTutorial(); });
  UiActions::Register<Geral>("Geral", "Policy", [](Geral& g, const UiCallArgs&) { g.Policy(); });
  UiActions::Register<Geral>("Geral", "IrParaCena", [](Geral& g, const UiCallArgs& a) { g.IrParaCena(a.arg); });
  UiActions::Register<Geral>("Geral", "Sair", [](Geral& g, const UiCallArgs&) { g.Sair(); });
}

void Geral::OnStart() {
  auto& device = engine().GetSystem<zel::Device>();
  device.SetSleepTimeout(zel::SleepTimeout::Never);
  // The value comes from scene data, so it may be neither enumerator. A 30, for example, is logged
  // and becomes 60, which then also means medium shadows and no sound.
  if (fpsCena != FPS::FPS60 && fpsCena != FPS::FPS90) {
    zel::Log::Error("fpsCena inválido: " + std::to_string(static_cast<int>(fpsCena)) + " (60 ou 90)");
    fpsCena = FPS::FPS60;
  }
  const bool ride = fpsCena == FPS::FPS90;
  device.targetFrameRate = static_cast<int>(fpsCena);
  engine().GetSystem<zel::RenderSystem>().quality.shadowResolution =
      ride ? zel::ShadowResolution::Low : zel::ShadowResolution::Medium;
  // A scene of class 60 is silent; the ride (90) has sound.
  engine().GetSystem<zel::AudioSystem>().SetMasterVolume(ride ? 1.0f : 0.0f);
}

// Zero logs as ZELVARRA and any other number as AUTODROMO, but the number itself is stored
// unchanged. Without game data the choice is only logged.
void Geral::SelectMap(int selection) {
  zel::Log::Info(std::string("Alterando mapa para ") + (selection != 0 ? "AUTODROMO" : "ZELVARRA"));
  if (gameData) gameData->currentMap = selection;
}

void Geral::Open(const std::string& link) {
  if (link.empty()) {
    zel::Log::Warning("Link não configurado");
    return;
  }
  auto& device = engine().GetSystem<zel::Device>();
  // A plain path names a file that ships with the game.
  const bool web = link.find("://") != std::string::npos;
  // "docs/privacy.html" has no "://" and is first turned into a file URL, whereas a link with a
  // scheme is passed on as it is.
  auto r = device.OpenURL(web ? link : device.GameFileUrl(link));
  if (!r) zel::Log::Warning("Link não aberto: " + r.error());
}

void Geral::TemplateCamisa() { Open(urlTemplateCamisa); }
void Geral::TemplateCapacete() { Open(urlTemplateCapacete); }
void Geral::IrParaTutorial() { Open(urlTutorial); }
void Geral::Policy() { Open(urlprivacy); }

// The reset flag is written and flushed before the scene name is checked, so it is cleared even
// when the name turns out to be unknown and the current scene stays.
void Geral::IrParaCena(const std::string& nomeCena) {
  auto& store = engine().GetSystem<zel::Settings>().store();
  store.SetInt(SettingKeys::kResetBike, 0);
  store.Flush();
  auto& scenes = engine().scenes();
  // An unknown name must not unload what is there.
  if (scenes.BuildIndexOf(nomeCena) < 0) {
    zel::Log::Error("Cena não encontrada: " + nomeCena);
    return;
  }
  scenes.LoadScene(nomeCena, zel::LoadMode::Single);
}

void Geral::Sair() { engine().GetSystem<zel::Device>().Quit(); }

}  // namespace Zelvarra
