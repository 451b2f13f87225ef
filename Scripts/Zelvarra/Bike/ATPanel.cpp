/*
 * Refreshes the bike's dash from the shared speed event. The event supplies the gear and the
 * moment to redraw, while speed and engine speed are read from the controller on the same node.
 * Without a controller the gear texts and lamp still update.
 */
#include "Scripts/Zelvarra/Bike/ATPanel.h"

#include <cmath>

#include "Scripts/GameData/GameData.h"
#include "Scripts/Zelvarra/Bike/GearLabels.h"
#include "Scripts/Zelvarra/Bike/DashReading.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Node.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel3D.h"

namespace Zelvarra {

ATPanel::ATPanel() : labelGear(GearLabels()) {}

ATPanel::~ATPanel() = default;

void ATPanel::OnStart() {
  bike = node()->GetComponent<ZelController>();
  if (panel) {
    // The template's material is shared by every bike of the model; the dash shows this bike.
    ownPanel_ = panel->Clone();
    for (auto* r : node()->GetComponentsInChildren<zel::MeshRenderer>(true))
      for (auto*& m : r->materials)
        if (m == panel) m = ownPanel_.get();
    // Switched after the loop, which needs the template pointer to find the slots to replace.
    panel = ownPanel_.get();
  }
  if (gameData) {
    listening_ = gameData;
    listener_ = gameData->onSpeedChanged.Add([this](int v, int g) { Tick(v, g); }, this);
  }
}

void ATPanel::OnDestroy() {
  if (listening_) listening_->onSpeedChanged.Remove(listener_);
  listening_ = nullptr;
}

void ATPanel::Tick(int /*v*/, int g) {
  if (bike) {
    const float s = std::fabs(DashReading::Speed(*bike));
    // A non-finite speed keeps the last text, as its conversion to an integer is undefined.
    if (std::isfinite(s)) {
      // The cast drops the fraction: -12.7 has become 12.7 and shows as 12.
      const std::string text = std::to_string(static_cast<long long>(s));
      if (speed1) speed1->text = text;
      if (speed2) speed2->text = text;
    }
    if (panel) panel->SetFloat("_RPM", bike->rpmN);
  }
  if (panel) panel->SetInt("_InGear", g != 0 ? 1 : 0);
  if (const std::string* label = GearLabelFor(labelGear, g)) {
    if (gear1) gear1->text = *label;
    if (gear2) gear2->text = *label;
  }
}

}  // namespace Zelvarra
