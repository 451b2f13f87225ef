#include "Scripts/Zelvarra/Bike/DigitalSpeedo.h"

#include <cmath>

#include "Scripts/Zelvarra/Bike/DashReading.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Node.h"
#include "platform/render/TextLabel3D.h"

namespace Zelvarra {

void DigitalSpeedo::OnStart() { moto = node()->GetComponent<ZelController>(); }

std::string DigitalSpeedo::SpeedText(float bikeSpeed) {
  if (!std::isfinite(bikeSpeed)) return "0";
  // rint rounds halves to even in the default rounding mode; through long long, -0 prints as 0.
  return std::to_string(static_cast<long long>(std::rint(bikeSpeed)));
}

void DigitalSpeedo::OnUpdate() {
  if (!moto || !speedo || !DashReading::Readable(*moto)) return;
  speedo->text = SpeedText(DashReading::Speed(*moto));
}

}  // namespace Zelvarra
