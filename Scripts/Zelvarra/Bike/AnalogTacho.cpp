/*
 * Turns the tachometer needle every frame, leaving it in place while the bike cannot be read.
 */
#include "Scripts/Zelvarra/Bike/AnalogTacho.h"

#include "Scripts/Zelvarra/Bike/DashReading.h"
#include "Scripts/Zelvarra/Bike/ZelController.h"
#include "platform/core/Math.h"
#include "platform/core/Node.h"

namespace Zelvarra {

void AnalogTacho::OnStart() { moto = node()->GetComponent<ZelController>(); }

float AnalogTacho::NeedleAngle(float smtThrottle, float rpmN, float bikeSpeed, float maxAngle) {
  // At 13 km/h the blend is 0.5: throttle 0.2 and engine speed 0.8 give 0.5, or 60 of 120 degrees.
  return maxAngle * zel::Lerp(smtThrottle, rpmN, zel::InverseLerp(6.0f, 20.0f, bikeSpeed));
}

void AnalogTacho::OnUpdate() {
  if (!moto || !rpm || !DashReading::Readable(*moto)) return;
  rpm->SetLocalRotation(zel::Euler(0.0f, NeedleAngle(DashReading::Throttle(*moto), moto->rpmN, DashReading::Speed(*moto), maxAngle), 0.0f));
}

}  // namespace Zelvarra
