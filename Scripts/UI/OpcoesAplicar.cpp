/*
 * Applies the saved options to the ride screen and runs the pause menu. OnStart applies everything
 * once, then subscribes to the record, the slider, the buttons and the pause event; OnDestroy
 * takes those subscriptions back. Being paused is just the active flag of `pauseMenu`, read
 * through Paused, so there is no second state to keep in step. While paused the controls are
 * transparent and not interactable, and resuming restores them from the stored opacity.
 */
#include "Scripts/UI/OpcoesAplicar.h"

#include "Scripts/InputHUB/DesktopInput.h"
#include "Scripts/InputHUB/InputHUB.h"
#include "Scripts/SaveGame/SettingKeys.h"
#include "Scripts/UI/Opcoes.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "Scripts/Zelvarra/UI/FallManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/device/Device.h"
#include "platform/device/Settings.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"

namespace Zelvarra {

namespace {
void Show(zel::Node* n, bool on) {
  if (n) n->SetActive(on);
}
// Registers the handler under its owner, which is what lets OnDestroy drop it with RemoveOwner; an
// absent button is skipped.
void Listen(zel::UiButton* b, const void* owner, std::function<void()> fn) {
  if (b) b->onClick.Add(std::move(fn), owner);
}
}  // namespace

void OpcoesAplicar::OnStart() {
  AlterarControles();
  AlterarSombras();
  if (opcoes) opcoes->UpdateUI();
  if (dadosGame) dadosGame->onOptionsChanged.Add([this] { UpdateOptions(); }, this);
  const float opacity = StoredOpacity();
  if (controlsCG) controlsCG->alpha = opacity;
  if (opacityUI) {
    // Set silently and before subscribing, so showing the stored value does not write it back to
    // the store.
    opacityUI->SetValueWithoutNotify(opacity);
    opacityUI->onValueChanged.Add([this](float v) { SetUIOpacity(v); }, this);
  }
  if (opcoes) opcoes->onClosed.Add([this] { OptionsClosed(); }, this);
  Listen(pauseButton, this, [this] { PauseGame(); });
  Listen(resumeButton, this, [this] { ResumeGame(); });
  Listen(optionsButton, this, [this] { ShowOptions(); });
  Listen(resetButton, this, [this] { ResetFromPause(); });
  Listen(quitButton, this, [this] { engine().GetSystem<zel::Device>().Quit(); });
  // Esc belongs to the pause menu while this component lives; OnDestroy hands it back.
  engine().GetSystem<zel::Input>().escapeQuits = false;
  // This listener is added without an owner, so its id is kept for removal; -1 means it was never
  // added.
  pauseListener_ = engine().GetSystem<DesktopInput>().onPause.Add([this] {
    if (pauseMenu) Paused() ? ResumeGame() : PauseGame();
  });
}

void OpcoesAplicar::OnUpdate() {
  // Esc opens the menu, and closes it again (the pause binding does the same through the hub).
  // Without a pause menu (the main menu scene) Esc is the screens' own: each one's back control,
  // or the end of a colour picker's adjustment, never the main panel thrown over the garage.
  if (!pauseMenu) return;
  auto* in = engine().FindSystem<zel::Input>();
  if (in && in->GetKeyDown(zel::Key::Escape)) Paused() ? ResumeGame() : PauseGame();
}

void OpcoesAplicar::OnDestroy() {
  if (dadosGame) dadosGame->onOptionsChanged.RemoveOwner(this);
  if (opacityUI) opacityUI->onValueChanged.RemoveOwner(this);
  if (opcoes) opcoes->onClosed.RemoveOwner(this);
  // `menuButton` is not in the list because OnStart adds no handler to it.
  for (zel::UiButton* b : {pauseButton, resumeButton, optionsButton, resetButton, quitButton})
    if (b) b->onClick.RemoveOwner(this);
  if (auto* in = engine().FindSystem<zel::Input>()) in->escapeQuits = true;
  if (auto* desk = engine().FindSystem<DesktopInput>(); desk && pauseListener_ >= 0) desk->onPause.Remove(pauseListener_);
}

void OpcoesAplicar::AlterarControles() {
  // Without a record scheme 0 applies: joystick only. Scheme 1 shows the arrows and the wheelie
  // button, scheme 2 the wheelie button alone.
  const int scheme = dadosGame ? dadosGame->currentUIControl : 0;
  Show(joystick, scheme == 0);
  for (zel::Node* n : setas) Show(n, scheme == 1);
  Show(wheelieBtn, scheme != 0);
}

void OpcoesAplicar::AlterarSombras() {
  zel::QualitySettings& q = engine().GetSystem<zel::RenderSystem>().quality;
  // The flag reads inverted: useShadows 1 gives distance 0, while 0 or no record gives
  // kShadowDistance.
  const bool off = dadosGame && dadosGame->useShadows != 0;
  q.shadows = !off;
  q.shadowDistance = off ? 0.0f : kShadowDistance;
}

void OpcoesAplicar::UpdateOptions() {
  AlterarControles();
  AlterarSombras();
}

void OpcoesAplicar::SetUIOpacity(float newvalue) {
  zel::SettingsStore& store = engine().GetSystem<zel::Settings>().store();
  store.SetFloat(SettingKeys::kUiOpacity, zel::Clamp01(newvalue));
  store.Flush();
}

float OpcoesAplicar::StoredOpacity() {
  return SettingKeys::StoredUiOpacity(engine().GetSystem<zel::Settings>().store());
}

bool OpcoesAplicar::Paused() const { return pauseMenu && pauseMenu->ActiveSelf(); }

void OpcoesAplicar::PauseGame() {
  Show(pauseMenu, true);
  Show(pausePanel, true);
  // The menu opens on its own panel. Hiding the options node directly, not through Close, raises
  // no onClosed.
  if (opcoes) opcoes->node()->SetActive(false);
  if (controlsCG) {
    controlsCG->interactable = false;
    controlsCG->alpha = 0.0f;
  }
  if (opcoes) opcoes->UpdateUI();
}

void OpcoesAplicar::ResumeGame() {
  Show(pauseMenu, false);
  // A crashed bike keeps its controls hidden: the fall screen gives them back on reset.
  InputHUB* hub = InputHUB::Instance;
  // The menu is already hidden by now, so this return ends the pause and skips only the controls.
  if (hub && hub->player_bike && hub->player_bike->crashed) return;
  if (controlsCG) {
    controlsCG->interactable = true;
    controlsCG->alpha = StoredOpacity();
  }
}

void OpcoesAplicar::ResetFromPause() {
  // Runs before the reset, while `crashed` is still set, so a crashed bike's controls stay hidden
  // for the fall screen to restore. It also closes the menu when there is no bike.
  ResumeGame();
  InputHUB* hub = InputHUB::Instance;
  ZelController* bike = hub ? hub->player_bike : nullptr;
  if (!bike) return;
  if (bike->crashed) {
    if (FallManager::Instance) FallManager::Instance->ResetBike();
    return;
  }
  bike->ResetBike(false);
}

void OpcoesAplicar::ShowOptions() {
  // Only the panel gives way; `pauseMenu` stays active, so Paused remains true and OptionsClosed
  // can bring the panel back.
  Show(pausePanel, false);
  if (opcoes) {
    opcoes->node()->SetActive(true);
    opcoes->UpdateUI();
  }
}

void OpcoesAplicar::OptionsClosed() {
  if (Paused()) Show(pausePanel, true);
}

}  // namespace Zelvarra
