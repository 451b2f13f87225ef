#include "Scripts/UI/Opcoes.h"

#include <charconv>
#include <string>

#include "Scripts/SaveGame/Salvamento.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/ui/UiActions.h"

namespace Zelvarra {

namespace {

void Set(zel::UiToggle* t, bool on) {
  if (t) t->SetIsOnWithoutNotify(on);
}

// The authored argument of a toggle binding; a bad one in the data is logged, not acted on.
bool WholeArg(const zel::UiCallArgs& a, int& out) {
  const char* end = a.arg.data() + a.arg.size();
  auto [p, ec] = std::from_chars(a.arg.data(), end, out);
  if (ec == std::errc() && p == end) return true;
  zel::Log::Error("Argumento de opção inválido: '" + a.arg + "'");
  return false;
}

}  // namespace

void Opcoes::RegisterActions() {
  // A toggle in a group reports both the one switched on and the one switched off: only the
  // first is a choice.
  zel::UiActions::Register<Opcoes>("Opcoes", "AlterarControle", [](Opcoes& o, const zel::UiCallArgs& a) {
    int v = 0;
    if (a.on && WholeArg(a, v)) o.AlterarControle(v);
  });
  zel::UiActions::Register<Opcoes>("Opcoes", "AlterarSombra", [](Opcoes& o, const zel::UiCallArgs& a) {
    int v = 0;
    if (a.on && WholeArg(a, v)) o.AlterarSombra(v);
  });
}

void Opcoes::OnStart() {
  if (closeButton) closeButton->onClick.Add([this] { Close(); }, this);
  UpdateUI();
}

void Opcoes::OnDestroy() {
  if (closeButton) closeButton->onClick.RemoveOwner(this);
}

void Opcoes::AlterarControle(int val) {
  if (!dadosGame) return;
  dadosGame->currentUIControl = val;
  Save();
}

void Opcoes::AlterarSombra(int val) {
  if (!dadosGame) return;
  dadosGame->useShadows = val;
  Save();
}

void Opcoes::Save() {
  if (salvamento) salvamento->SalvarDados();
  else zel::Log::Error("Opções sem Salvamento: mudança não salva");
}

void Opcoes::UpdateUI() {
  if (!dadosGame) return;
  const int scheme = dadosGame->currentUIControl;
  Set(toggleJoystick, scheme == 0);
  Set(toggleSetas, scheme == 1);
  Set(toggleAcelerometro, scheme == 2);
  const bool off = dadosGame->useShadows != 0;
  Set(toggleSombraOff, off);
  Set(toggleSombraOn, !off);
}

void Opcoes::Close() {
  node()->SetActive(false);
  onClosed.Invoke();
}

}  // namespace Zelvarra
