/*
 * Keeps one shared table of functions keyed by "Type.Action" and runs those that authored calls
 * name. An action must be registered before a call needs it: Check only logs problems, while
 * Invoke looks each name up again, finds the component by type on the target node and hands it the
 * control's values with the call's own argument.
 */
#include "platform/ui/UiActions.h"

#include <map>

#include "platform/core/Log.h"
#include "platform/core/Node.h"

namespace zel {

namespace {
std::map<std::string, UiActions::Fn>& Table() {
  static std::map<std::string, UiActions::Fn> table;
  return table;
}
}  // namespace

void UiActions::Register(const std::string& type, const std::string& action, Fn fn) {
  Table()[type + "." + action] = std::move(fn);
}

bool UiActions::Has(const std::string& typeAndAction) { return Table().count(typeAndAction) > 0; }

void UiActions::Invoke(const std::vector<UiCall>& calls, const UiCallArgs& args) {
  for (const UiCall& call : calls) {
    auto it = Table().find(call.action);
    if (it == Table().end() || !call.target) {
      Log::Warning("Ação de interface não encontrada: " + call.action);
      continue;
    }
    // The part before the first dot is the component type: "Geral.IrParaCena" gives "Geral".
    std::string type = call.action.substr(0, call.action.find('.'));
    Component* target = nullptr;
    for (size_t i = 0; i < call.target->ComponentCount() && !target; ++i) {
      Component* c = call.target->ComponentAt(i);
      if (!c->IsDestroying() && c->TypeName() == type) target = c;
    }
    // Tested before the missing-component warning, so a target on its way out is skipped silently.
    if (call.target->IsDestroying()) continue;  // a screen being torn down
    if (!target) {
      Log::Warning("Ação de interface sem alvo: " + call.action + " em " + call.target->Path());
      continue;
    }
    UiCallArgs a = args;
    a.arg = call.arg;
    Fn fn = it->second;  // the table may change while it runs
    fn(*target, a);
  }
}

void UiActions::Check(const std::vector<UiCall>& calls, const Node* owner) {
  for (const UiCall& call : calls) {
    if (!Has(call.action))
      Log::Error("Ação de interface desconhecida '" + call.action + "' em " + owner->Path());
    else if (!call.target)
      Log::Error("Ação de interface sem alvo '" + call.action + "' em " + owner->Path());
  }
}

}  // namespace zel
