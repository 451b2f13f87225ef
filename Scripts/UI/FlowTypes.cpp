/*
 * Registers the scene flow's behaviours by string name, then the menu actions that two of them
 * provide.
 */
#include "Scripts/UI/FlowTypes.h"

#include "Scripts/Globalization/SimpleGlobalization.h"
#include "Scripts/UI/Canvas/CanvasMode.h"
#include "Scripts/UI/Canvas/SafeArea.h"
#include "Scripts/UI/GameLoading.h"
#include "Scripts/UI/Geral.h"
#include "Scripts/UI/IntroLoading.h"
#include "Scripts/UI/MapToggles.h"
#include "Scripts/UI/OnlineTip.h"
#include "Scripts/UI/Tutorial.h"
#include "platform/core/TypeRegistry.h"

namespace Zelvarra {

// Types are registered before actions.
void RegisterFlowTypes() {
  using zel::TypeRegistry;
  TypeRegistry::Register<Geral>("Geral");
  TypeRegistry::Register<IntroLoading>("IntroLoading");
  TypeRegistry::Register<GameLoading>("GameLoading");
  TypeRegistry::Register<SimpleGlobalization>("SimpleGlobalization");
  TypeRegistry::Register<OnlineTip>("OnlineTip");
  TypeRegistry::Register<Tutorial>("Tutorial");
  TypeRegistry::Register<MapToggles>("MapToggles");
  TypeRegistry::Register<CanvasMode>("CanvasMode");
  TypeRegistry::Register<SafeArea>("SafeArea");
  // Geral ties action names such as "SelectMap" to handlers that receive the component and the
  // call's arguments, so renaming an action also means changing the authored bindings that use it.
  Geral::RegisterActions();
  Tutorial::RegisterActions();
}

}  // namespace Zelvarra
