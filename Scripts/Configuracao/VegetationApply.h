#pragma once
// A map's vegetation groups: group i is shown from vegetation level i up. Follows the live
// VegetationControl; without one the groups keep their scene state.
#include <vector>

#include "platform/core/Behaviour.h"

namespace Zelvarra {

class VegetationControl;

class VegetationApply : public zel::Behaviour {
 public:
  /// The vegetation groups, sparsest first.
  std::vector<zel::Node*> vegetacao;
  ZEL_FIELDS(vegetacao)

  void OnStart() override;
  void OnDestroy() override;
  /// Hides each group, then shows it again iff its index is at most the level.
  void Apply();

 private:
  VegetationControl* control_ = nullptr;
};

}  // namespace Zelvarra
