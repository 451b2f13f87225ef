/*
 * Binds the save, options and vegetation classes to their registered names, then adds the actions
 * of Opcoes. It is the one class here whose actions are registered; the others get only their type
 * name.
 */
#include "Scripts/SaveGame/SettingsTypes.h"

#include "Scripts/Configuracao/VegetationApply.h"
#include "Scripts/Configuracao/VegetationControl.h"
#include "Scripts/SaveGame/Salvamento.h"
#include "Scripts/UI/Opcoes.h"
#include "Scripts/UI/OpcoesAplicar.h"
#include "platform/core/TypeRegistry.h"

namespace Zelvarra {

void RegisterSettingsTypes() {
  using zel::TypeRegistry;
  TypeRegistry::Register<Salvamento>("Salvamento");
  TypeRegistry::Register<Opcoes>("Opcoes");
  TypeRegistry::Register<OpcoesAplicar>("OpcoesAplicar");
  TypeRegistry::Register<VegetationControl>("VegetationControl");
  TypeRegistry::Register<VegetationApply>("VegetationApply");
  Opcoes::RegisterActions();
}

}  // namespace Zelvarra
