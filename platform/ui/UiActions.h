#pragma once
/// Calls authored in interface templates: a control lists which behaviour action runs when it is
/// clicked or changed, as the menus' scene data binds buttons to operations:
///
///   { "type": "UiButton", "onClickCalls": [ { "target": "/Menu", "action": "Geral.IrParaCena", "arg": "LOADING" } ] }
///
/// Game code registers each action once, by the component's registered type name:
///
///   UiActions::Register<Geral>("Geral", "IrParaCena", [](Geral& g, const UiCallArgs& a) { g.IrParaCena(a.arg); });
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflect.h"

namespace zel {

class Node;

/// One authored call.
struct UiCall {
  /// Node holding the component (a template path; "" is the template's root).
  Node* target = nullptr;
  /// "Type.Action" of a registered action.
  std::string action;
  /// Fixed argument as authored ("" when none).
  std::string arg;
  ZEL_FIELDS(target, action, arg)
};

/// What an action receives: the authored argument and the control's new value.
struct UiCallArgs {
  std::string arg;
  /// Toggle state.
  bool on = false;
  /// Slider value.
  float value = 0.0f;
  /// Text of an input field.
  std::string text;
};

class UiActions {
 public:
  using Fn = std::function<void(Component&, const UiCallArgs&)>;
  /// Registers `type.action` (a second registration of the same name replaces the first).
  static void Register(const std::string& type, const std::string& action, Fn fn);
  template <class T>
  static void Register(const std::string& type, const std::string& action, std::function<void(T&, const UiCallArgs&)> fn) {
    Register(type, action, [fn](Component& c, const UiCallArgs& a) {
      if (auto* t = dynamic_cast<T*>(&c)) fn(*t, a);
    });
  }
  static bool Has(const std::string& typeAndAction);
  /// Runs each call on the first component of the action's type on its target (enabled or not,
  /// as authored bindings do). A call that cannot run is logged and skipped; the others still run.
  static void Invoke(const std::vector<UiCall>& calls, const UiCallArgs& args);
  /// Logs an error for each call naming no registered action or no target (checked on creation).
  static void Check(const std::vector<UiCall>& calls, const Node* owner);
};

}  // namespace zel
