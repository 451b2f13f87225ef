#include "Scripts/Zelvarra/Bike/AnalogSpeedo.h"

#include <cmath>

#include "Scripts/Zelvarra/Bike/DashReading.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Math.h"
#include "platform/core/Node.h"

namespace Zelvarra {

void AnalogSpeedo::OnStart() { moto = node()->GetComponent<ZelController>(); }

float AnalogSpeedo::NeedleAngle(float bikeSpeed, float maxspeed, float maxAngle) {
  // A bike without a top speed has nothing to scale by: the needle rests.
  if (!(maxspeed > 0.0f) || !std::isfinite(bikeSpeed)) return 0.0f;
  return maxAngle * zel::Clamp(bikeSpeed / maxspeed, 0.0f, 1.1f);
}

void AnalogSpeedo::OnUpdate() {
  if (!moto || !speedo || !DashReading::Readable(*moto)) return;
  speedo->SetLocalRotation(zel::Euler(0.0f, NeedleAngle(DashReading::Speed(*moto), moto->maxspeed, maxAngle), 0.0f));
}

}  // namespace Zelvarra
