/*
 * Polls the bike component on its own node each frame and rewrites the label on a gear change.
 */
#include "Scripts/Zelvarra/UI/GearLabel.h"

#include <string>

#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Node.h"
#include "platform/render/TextLabel3D.h"

namespace Zelvarra {

void GearLabel::OnStart() { moto = node()->GetComponent<ZelController>(); }

void GearLabel::OnUpdate() {
  // lastG starts at 0, so index 0 writes nothing until another gear has been shown.
  if (!moto || moto->visualGear == lastG) return;
  lastG = moto->visualGear;
  if (speedo) speedo->text = std::to_string(lastG + 1);
}

}  // namespace Zelvarra
