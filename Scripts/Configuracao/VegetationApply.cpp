/*
 * Shows or hides a map's vegetation groups by the stored level, once at start and again whenever
 * the control found then raises its change event.
 */
#include "Scripts/Configuracao/VegetationApply.h"

#include "Scripts/Configuracao/VegetationControl.h"
#include "platform/core/Node.h"

namespace Zelvarra {

void VegetationApply::OnStart() {
  control_ = VegetationControl::instance;
  if (!control_) return;
  control_->onVegetationChanged.Add([this] { Apply(); }, this);
  Apply();
}

void VegetationApply::OnDestroy() {
  // A control destroyed first took its listeners with it.
  if (control_ && control_ == VegetationControl::instance) control_->onVegetationChanged.RemoveOwner(this);
  control_ = nullptr;
}

void VegetationApply::Apply() {
  if (!control_) return;
  const int level = control_->GetVegetation();
  for (size_t i = 0; i < vegetacao.size(); ++i) {
    zel::Node* g = vegetacao[i];
    if (!g) continue;
    g->SetActive(false);
    // At level 2, groups 0 to 2 show and the rest stay hidden. The index is cast to int because an
    // unsigned comparison would turn a negative level into a huge one.
    if (static_cast<int>(i) <= level) g->SetActive(true);
  }
}

}  // namespace Zelvarra
