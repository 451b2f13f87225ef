#pragma once
// The analogue tachometer on the bike: in place it follows the smoothed throttle (revving on the
// spot), on the move the engine speed, blended between 6 and 20 km/h.
#include "platform/core/Behaviour.h"
#include "platform/core/Weak.h"
#include "platform/core/Reflect.h"
#include "platform/core/Node.h"

namespace Zelvarra {

class ZelController;

class AnalogTacho : public zel::Behaviour {
 public:
  /// The needle.
  zel::Node* rpm = nullptr;
  zel::Weak<ZelController> moto;
  /// Needle angle at full engine speed, degrees.
  float maxAngle = 120.0f;
  ZEL_FIELDS(rpm, maxAngle)

  void OnStart() override;
  void OnUpdate() override;

  /// Needle angle in degrees from the smoothed throttle, the engine speed 0..1 and the speed in km/h.
  static float NeedleAngle(float smtThrottle, float rpmN, float bikeSpeed, float maxAngle);
};

}  // namespace Zelvarra
