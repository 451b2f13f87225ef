#pragma once
// The analogue speedometer on the bike: turns its needle about the needle's local vertical axis,
// up to 10 % past the top speed; reverse holds it at rest.
#include "platform/core/Behaviour.h"
#include "platform/core/Weak.h"
#include "platform/core/Reflect.h"
#include "platform/core/Node.h"

namespace Zelvarra {

class ZelController;

class AnalogSpeedo : public zel::Behaviour {
 public:
  /// The needle.
  zel::Node* speedo = nullptr;
  zel::Weak<ZelController> moto;
  /// Needle angle at top speed, degrees.
  float maxAngle = 120.0f;
  ZEL_FIELDS(speedo, maxAngle)

  void OnStart() override;
  void OnUpdate() override;

  /// Needle angle in degrees for a signed speed and a top speed, both km/h.
  static float NeedleAngle(float bikeSpeed, float maxspeed, float maxAngle);
};

}  // namespace Zelvarra
